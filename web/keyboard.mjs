// The keyboard's way into the game: the one field that every keyboard types
// into, a desktop's as well as the phone's. Keys that type no text become
// the bytes a terminal sends for them; text (whole words at the end of a
// phone's composition, accented letters, a paste) is typed as it comes. A
// tap on the screen is a press that types nothing during a pause or a key
// wait; at a line input, a tap on an option the screen offers answers with
// its number, and one elsewhere opens the phone's keyboard and types nothing.
import { optionAt, screenBox } from './grid.mjs';
import { touch } from './view.mjs';

export const typing = document.createElement('textarea');
typing.id = 'typing';
typing.setAttribute('aria-label', 'Entrada do jogo');
for (const [name, value] of [['autocapitalize', 'words'], ['autocomplete', 'off'], ['autocorrect', 'off'],
  ['spellcheck', 'false'], ['enterkeyhint', 'enter']]) typing.setAttribute(name, value);
screenBox.append(typing);

// The keys that type no text, as a terminal sends them.
const keyBytes = {
  Enter: '\r', Backspace: '\x7f', Escape: '\x1b', Tab: '\t', ArrowUp: '\x1b[A', ArrowDown: '\x1b[B',
  ArrowRight: '\x1b[C', ArrowLeft: '\x1b[D', Home: '\x1b[H', End: '\x1b[F', Insert: '\x1b[2~',
  Delete: '\x1b[3~', PageUp: '\x1b[5~', PageDown: '\x1b[6~',
  F1: '\x1bOP', F2: '\x1bOQ', F3: '\x1bOR', F4: '\x1bOS', F5: '\x1b[15~', F6: '\x1b[17~', F7: '\x1b[18~',
  F8: '\x1b[19~', F9: '\x1b[20~', F10: '\x1b[21~', F11: '\x1b[23~', F12: '\x1b[24~',
};
const ctrlKeyBytes = { ArrowRight: '\x1b[1;5C', ArrowLeft: '\x1b[1;5D', End: '\x1b[1;5F', Home: '\x1b[1;5H' };

// The bytes a key that types no text sends, or undefined.
function bytesOfKey(event) {
  const ctrl = event.ctrlKey && !event.altKey && !event.metaKey;
  let bytes = (ctrl && ctrlKeyBytes[event.key]) || keyBytes[event.key];
  if (!bytes && ctrl && /^[a-z]$/i.test(event.key)) bytes = String.fromCharCode(event.key.toUpperCase().charCodeAt(0) - 64);
  return bytes;
}

// The text a key sends, named as a keyboard event names it, with
// "Control+" before a key held with Ctrl: the page's on-screen keys
// (data-key in index.html) send what the keyboard's keys send.
export function keyText(name) {
  const [, ctrl, key] = name.match(/^(Control\+)?(.+)$/);
  return bytesOfKey({ key, ctrlKey: Boolean(ctrl), altKey: false, metaKey: false }) ?? key;
}

// Text selected on the screen, which Ctrl+C copies rather than breaking.
const screenSelected = () => {
  const selection = getSelection();
  return selection !== null && !selection.isCollapsed && screenBox.contains(selection.anchorNode);
};
const ctrlC = (event) => event.ctrlKey && !event.altKey && !event.metaKey && event.key.toLowerCase() === 'c';

// Line ends are Enter, as a terminal sends them; a paste comes marked as
// one (bracketed paste), as the game asks of a terminal.
const asKeys = (text) => text.replace(/\r\n?|\n/g, '\r');
const pasted = (text) => (text === '' ? '' : `\x1b[200~${asKeys(text)}\x1b[201~`);

export function focusGame() {
  typing.focus({ preventScroll: true });
}

// typeText takes what is typed; waitKind() tells the game's wait: 'line',
// 'key', 'pause' or null; pressBare() is a press that types nothing.
// Returns what a key pressed on the page itself does, for keys pressed
// before the keyboard was set up (page.js keeps them).
export function keyboard(typeText, waitKind, pressBare) {
  // What the field holds of a composition that the game already has.
  let composed = '';
  // Brings the game what the field holds now: erasing what changed at its
  // end, then typing the rest.
  const typeComposed = () => {
    const now = typing.value;
    let same = 0;
    while (same < composed.length && same < now.length && composed[same] === now[same]) same += 1;
    const erase = [...composed.slice(same)].length;
    typeText('\x7f'.repeat(erase) + asKeys(now.slice(same)));
    composed = now;
  };
  const clearTyping = () => {
    typing.value = '';
    composed = '';
  };
  const keyDown = (event) => {
    if (event.isComposing || event.keyCode === 229) return false;  // the phone's keyboard: its input events tell
    if (['Control', 'Shift', 'Alt', 'Meta', 'AltGraph'].includes(event.key)) return false;
    if (screenSelected()) {
      if (ctrlC(event)) return false;  // the browser copies
      // Any other key leaves the selection, and the field takes the typing
      // again; this key's text would go to the selection, so it is typed here.
      getSelection().removeAllRanges();
      typing.setSelectionRange(typing.value.length, typing.value.length);
      if (event.key.length === 1 && !event.ctrlKey && !event.altKey && !event.metaKey) {
        event.preventDefault();
        typeText(event.key);
        return true;
      }
    }
    const bytes = bytesOfKey(event);
    if (!bytes) return false;
    event.preventDefault();
    typeText(bytes);
    return true;
  };

  typing.addEventListener('keydown', keyDown);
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
  // A paste, in the field or on the page, is typed as keys.
  document.addEventListener('paste', (event) => {
    const target = document.activeElement;
    if (target !== typing && target !== document.body) return;
    event.preventDefault();
    typeText(pasted(event.clipboardData?.getData('text/plain') ?? ''));
    focusGame();
  });
  // Keys that reach the page itself, after a click left the field (to select
  // text on the screen), or before the field was there: they go to the
  // game, and the field takes the focus.
  const pageKey = (event) => {
    if (keyDown(event)) {
      focusGame();
    } else if (event.key.length === 1 && !event.ctrlKey && !event.altKey && !event.metaKey) {
      event.preventDefault();
      typeText(event.key);
      focusGame();
    }
  };
  document.addEventListener('keydown', (event) => {
    if (document.activeElement === document.body && !event.defaultPrevented) pageKey(event);
  });

  // A touch keeps the focus in the field, so that the phone's keyboard stays
  // as it is. A tap, or a click, on the screen: during a pause or a key wait
  // the press that goes on; at a line input, on an option's text, its number
  // and Enter in place of what was typed (Ctrl+U empties the line first);
  // elsewhere it gives the field the focus, which opens the phone's keyboard,
  // unless a mouse selected text. A finger or a mouse that moves is a drag.
  // A mouse's click answers an option only where the game had the keys
  // already: a click that gives the focus back chooses nothing.
  let pressedAt = null;
  let hadKeys = false;
  screenBox.addEventListener('pointerdown', (event) => {
    pressedAt = { x: event.clientX, y: event.clientY };
    hadKeys = document.activeElement === typing;
  });
  screenBox.addEventListener('mousedown', (event) => {
    if (touch.matches) event.preventDefault();
  });
  screenBox.addEventListener('click', (event) => {
    const moved = pressedAt && Math.hypot(event.clientX - pressedAt.x, event.clientY - pressedAt.y) > 10;
    pressedAt = null;
    if (moved || (!touch.matches && screenSelected())) return;
    const kind = waitKind();
    let option = null;
    if (kind === 'key' || kind === 'pause') pressBare();
    else if (kind === 'line' && (touch.matches || hadKeys)) option = optionAt(event.clientX, event.clientY);
    if (option !== null) typeText(`\x15${option}\r`);
    if (!touch.matches || (kind === 'line' && option === null)) focusGame();
  });
  return pageKey;
}
