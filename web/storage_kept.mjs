// A career the browser keeps: some browsers clear a site's storage after a
// time without a visit (Safari after seven days, unless the page is on the
// home screen), so the first save of a visit asks for persistent storage.
// The answer is never waited for: play goes on while a browser asks its
// player. Where the browser refuses, a line under the screen says, once per
// browser, that "Baixar carreira" keeps a safe copy; it goes at its button
// or at the next key the player types, as play goes on. On a phone held
// upright it says so in its short form, in the line of what a tap does.
const saidKey = 'kartovenza.keepSaid';
const note = document.getElementById('keep-note');
let asked = false;

function sayOnce() {
  try {
    if (localStorage.getItem(saidKey) !== null) return;
    localStorage.setItem(saidKey, '1');
  } catch {
    return;  // no storage: nothing is kept to lose
  }
  note.hidden = false;
}

export function askToKeepStorage() {
  if (asked) return;
  asked = true;
  const storage = navigator.storage;
  if (!storage?.persist) return;  // an insecure origin, an older browser: nothing to ask
  storage.persisted()
    .then((kept) => kept || storage.persist())
    .then((kept) => { if (!kept) sayOnce(); })
    .catch(() => {});
}

export function keepNote(focusGame) {
  note.querySelector('button').addEventListener('click', () => {
    note.hidden = true;
    focusGame();
  });
}

export function keepNoteRead() {
  note.hidden = true;
}
