// The career saved between visits, as the text of a career file in the
// browser's storage, and the lock that lets one tab at a time save it, as
// the terminal program locks its career file. What the page says of it
// stands on the career line. A saved text that the game could not read
// (written by a newer page, or edited) is set aside before a new career
// takes its place.
import { careerKey } from './career_key.mjs';
import { askToKeepStorage } from './storage_kept.mjs';

const unreadKey = 'kartovenza.career.unread';
const careerLine = document.getElementById('career');

// Said once a visit, and kept on the line: the browser refuses its storage
// (a private window, cookies blocked) or it is full.
let storageNote = null;
// This game does not save its career: the unread text could not be set aside.
let savingOff = false;
// The text the game read at start, the one set aside if it does not read back.
let savedText = null;
// The last career text this tab's game reached a main menu with, saved or not.
let lastCareerText = null;
// A career loaded from a file, that the next game continues at once:
// { text, name } with the file's name.
let loaded = null;

// One tab at a time saves the career: this tab holds the lock while it
// lives, or until another tab takes the career over. Without the Web Locks
// API (an insecure origin, an old browser) every tab saves it, as before.
const lockName = 'kartovenza.career';
let careerHeld = false;
// The lock tells a tab that lost the career only once its own tasks let it,
// which can be many saves after another tab took it. So the tab that takes
// it writes a token of its own under ownerKey, and each save reads that key
// first, in the same task as the write: a tab that finds another's token has
// lost the career and saves nothing more. The tab that holds the career puts
// its own text back over any save that another tab made before it knew.
const ownerKey = 'kartovenza.career.owner';
const tabToken = Array.from(crypto.getRandomValues(new Uint32Array(4)), (n) => n.toString(36)).join('.');
let heldThroughLocks = false;  // the career is held through Web Locks
// What this tab last read from the career's key or wrote there; undefined
// until its game has read it.
let storedText;
// The note that stays on the career line while this tab does not save it.
let lockNote = null;
// What starts a game again: set by the page.
let playAgain = () => {};
let focusGame = () => {};

export function careerStoreFor(play, focus) {
  playAgain = play;
  focusGame = focus;
}

export function holdCareer(steal) {
  return new Promise((resolve) => {
    let granted = false;
    const take = (lock) => {
      if (!lock) return resolve(false);
      granted = true;
      careerHeld = true;
      lockNote = null;
      heldThroughLocks = true;
      storedText = undefined;
      try {
        localStorage.setItem(ownerKey, tabToken);
      } catch {
        // no storage: no tab saves the career
      }
      resolve(true);
      return new Promise(() => {});  // held while the page lives
    };
    let request;
    try {
      request = navigator.locks.request(lockName, steal ? { steal: true } : { ifAvailable: true }, take);
    } catch {
      request = Promise.reject(new Error('no locks'));
    }
    request.catch(() => {
      if (!granted) {
        careerHeld = true;  // no locks here: save it as before
        resolve(true);
      } else {
        careerLost();
      }
    });
  });
}

function careerLost() {
  if (!careerHeld) return;
  careerHeld = false;
  tellNotSaved('Outra aba tomou a carreira para si: o que se joga aqui não é mais guardado.', 'Tomar a carreira de volta');
}

// Whether another tab has taken the career, as far as storage tells now.
function takenElsewhere() {
  if (!heldThroughLocks) return false;
  try {
    const owner = localStorage.getItem(ownerKey);
    return owner !== null && owner !== tabToken;
  } catch {
    return false;
  }
}

// Saves the career's text, in a tab that holds it; false when it does not.
function saveText(text) {
  if (savingOff || !careerHeld) return false;
  if (takenElsewhere()) {
    careerLost();
    return false;
  }
  try {
    localStorage.setItem(careerKey, text);
    storedText = text;
    askToKeepStorage();
    return true;
  } catch (error) {
    storageRefused(error);
    return false;
  }
}

// Another tab wrote: its token tells this one it lost the career, and a save
// it made before it knew is undone.
addEventListener('storage', (event) => {
  if (!careerHeld || !heldThroughLocks) return;
  if (event.key === ownerKey && event.newValue !== null && event.newValue !== tabToken) {
    careerLost();
  } else if (event.key === careerKey && storedText !== undefined && event.newValue !== storedText && !takenElsewhere()) {
    try {
      if (storedText === null) localStorage.removeItem(careerKey);
      else localStorage.setItem(careerKey, storedText);
    } catch {
      // storage refused now: the next save tells
    }
  }
});

// Says on the career line that this tab does not save the career, with a
// button that takes it over and starts again from it.
function tellNotSaved(text, label) {
  const take = careerButton(label, 'take', async () => {
    await holdCareer(true);
    playAgain();
  });
  lockNote = [text, ' ', take];
  careerLine.replaceChildren(...lockNote);
}

function standingNote() {
  return lockNote ?? [storageNote ?? ''];
}

export function storageRefused(error) {
  if (storageNote) return;
  storageNote = `Este navegador não deixa guardar a carreira (${error.name}): o jogo segue, mas não fica guardado.`;
  careerLine.replaceChildren(...standingNote());
}

// A button of the career line, named by data-career.
function careerButton(label, choice, onClick) {
  const button = document.createElement('button');
  button.type = 'button';
  button.textContent = label;
  button.dataset.career = choice;
  button.addEventListener('click', onClick);
  return button;
}

// Puts a text on the career line.
export function tellCareer(text) {
  careerLine.replaceChildren(text);
}

// A new game starts: the line shows what stands, and a tab that does not
// hold the career says so.
export function careerGameStarts() {
  careerLine.replaceChildren(...standingNote());
  if (!careerHeld && !lockNote) {
    tellNotSaved('A carreira deste navegador está aberta em outra aba: esta partida não é guardada.',
      'Tomar a carreira para esta aba');
  }
  savingOff = false;
  lastCareerText = null;
}

// The career text to give as a file: this game's last, or the saved one.
export function careerToDownload() {
  let text = lastCareerText;
  try {
    text ??= localStorage.getItem(careerKey);
  } catch {
    // no storage: only this game's career, if it reached a main menu
  }
  return text;
}

// A career loaded from a file: the next game continues it, and once that
// game has read it, it takes the saved career's place in a tab that saves it.
export function careerLoaded(text, name) {
  loaded = { text, name };
}

// The game read the loaded career and continues it.
function loadedCareerTaken() {
  const { text, name } = loaded;
  loaded = null;
  saveText(text);
  if (lockNote === null) tellCareer(`Carreira carregada de ${name}.`);
}

// The game did not take the loaded career: it is told, and the new career
// that starts instead is not saved, so that the saved one stays.
function loadedCareerRefused(message) {
  tellCareer(`A carreira de ${loaded.name} não pôde ser carregada (${message}).`);
  loaded = null;
  savingOff = true;
}

// What the game asks of its career: read at start, written at each main
// menu when it changed. A tab that does not save the career starts a new one.
export const careerForGame = {
  savedCareer() {
    if (loaded !== null) {
      savedText = loaded.text;
      return savedText;
    }
    if (!careerHeld) return null;
    try {
      savedText = localStorage.getItem(careerKey);
      storedText = savedText;
      return savedText;
    } catch (error) {
      storageRefused(error);
      return null;
    }
  },
  saveCareer(text) {
    lastCareerText = text;
    return saveText(text);
  },
  // A saved career that reads back: continue it, or start a new one. One
  // loaded from a file continues at once.
  offerToContinue() {
    if (loaded !== null) {
      loadedCareerTaken();
      return 1;
    }
    return new Promise((resolve) => {
      const answer = (continued) => () => {
        careerLine.replaceChildren(...standingNote());
        focusGame();
        resolve(continued);
      };
      const go = careerButton('Continuar', 'continue', answer(1));
      careerLine.replaceChildren('Há uma carreira guardada neste navegador. ', go, ' ',
        careerButton('Nova carreira', 'new', answer(0)), ' (a nova toma o lugar dela no primeiro menu principal)');
      go.focus();  // Enter continues
    });
  },
  // A saved text that does not read back stays aside; the new career takes
  // its key at the first main menu, as a new career does.
  careerUnread(message) {
    if (loaded !== null) {
      loadedCareerRefused(message);
      return;
    }
    try {
      localStorage.setItem(unreadKey, savedText);
      careerLine.replaceChildren(`A carreira guardada não pôde ser lida (${message}): ficou à parte, em ` +
        `${unreadKey}, e uma nova começa.`);
    } catch (error) {
      savingOff = true;
      careerLine.replaceChildren(`A carreira guardada não pôde ser lida (${message}) nem posta à parte: ` +
        'uma nova começa, sem ser guardada, para não apagá-la.');
    }
  },
};
