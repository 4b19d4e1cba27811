// The phone's keyboard: on a touch screen the page takes the typing itself,
// in a field of its own that a tap on the screen focuses, opening the
// phone's keyboard. What that keyboard sends (whole words at the end of a
// composition, accented letters, its delete key) reaches the game as the
// keys typed.
import { screenBox, focusScreen } from './grid.mjs';

export const touch = matchMedia('(pointer: coarse)');
const typing = document.createElement('textarea');
typing.id = 'typing';
typing.setAttribute('aria-label', 'Entrada do jogo');
for (const [name, value] of [['autocapitalize', 'off'], ['autocomplete', 'off'], ['autocorrect', 'off'],
  ['spellcheck', 'false'], ['enterkeyhint', 'enter']]) typing.setAttribute(name, value);
screenBox.append(typing);

// The keys of a keyboard that types no text, as a terminal sends them.
const keyBytes = {
  Enter: '\r', Backspace: '\x7f', Escape: '\x1b', Tab: '\t', ArrowUp: '\x1b[A', ArrowDown: '\x1b[B',
  ArrowRight: '\x1b[C', ArrowLeft: '\x1b[D', Home: '\x1b[H', End: '\x1b[F', Insert: '\x1b[2~',
  Delete: '\x1b[3~', PageUp: '\x1b[5~', PageDown: '\x1b[6~',
};
const ctrlKeyBytes = { ArrowRight: '\x1b[1;5C', ArrowLeft: '\x1b[1;5D', End: '\x1b[1;5F', Home: '\x1b[1;5H' };

// The bytes a key that types no text sends, or undefined.
function bytesOfKey(event) {
  const ctrl = event.ctrlKey && !event.altKey && !event.metaKey;
  let bytes = (ctrl && ctrlKeyBytes[event.key]) || keyBytes[event.key];
  if (!bytes && ctrl && /^[a-z]$/i.test(event.key)) bytes = String.fromCharCode(event.key.toUpperCase().charCodeAt(0) - 64);
  return bytes;
}

export function focusGame() {
  if (touch.matches) typing.focus({ preventScroll: true });
  else focusScreen();
}

// typeText takes what the field types, as the keys' text.
export function phoneKeyboard(typeText) {
  // What the field holds of a composition that the game already has.
  let composed = '';
  // Brings the game what the field holds now: erasing what changed at its
  // end, then typing the rest.
  const typeComposed = () => {
    const now = typing.value;
    let same = 0;
    while (same < composed.length && same < now.length && composed[same] === now[same]) same += 1;
    const erase = [...composed.slice(same)].length;
    typeText('\x7f'.repeat(erase) + now.slice(same));
    composed = now;
  };
  const clearTyping = () => {
    typing.value = '';
    composed = '';
  };

  typing.addEventListener('keydown', (event) => {
    if (event.isComposing || event.keyCode === 229) return;  // the phone's keyboard: its input events tell
    const bytes = bytesOfKey(event);
    if (!bytes) return;
    event.preventDefault();
    typeText(bytes);
  });
  typing.addEventListener('beforeinput', (event) => {
    if (event.isComposing) return;
    const type = event.inputType;
    if (type === 'insertLineBreak' || type === 'insertParagraph') {
      event.preventDefault();
      typeText('\r');
    } else if (type === 'deleteContentBackward' && typing.value === '') {
      event.preventDefault();
      typeText('\x7f');
    }
  });
  typing.addEventListener('input', (event) => {
    typeComposed();
    if (!event.isComposing) clearTyping();
  });
  typing.addEventListener('compositionend', () => {
    typeComposed();
    clearTyping();
  });

  // A tap on the screen opens the phone's keyboard rather than the widget's.
  for (const type of ['mousedown', 'touchstart']) {
    screenBox.addEventListener(type, (event) => {
      if (touch.matches) event.stopPropagation();
    }, { capture: true });
  }
  screenBox.addEventListener('click', () => focusGame());
}
