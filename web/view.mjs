// How the page shows the screen: the "Ampliar" switch between the screen
// laid out for the hand and the whole screen, the "Alto contraste" switch,
// both kept between visits; the page held to the visible part of the window
// while a phone's keyboard is up, laid out for the hand then, with the
// page's keys put away; and the lines under the screen that say
// on a touch screen how to type or go on, and that a turned phone shows it
// larger.
import { offersOptions, setMagnified } from './grid.mjs';

const root = document.documentElement;
// A touch screen: the page's keys show, a tap says what it does.
export const touch = matchMedia('(pointer: coarse)');
// The keyboard's field (keyboard.mjs), once the page follows the viewport.
let typing = null;
const magnifyKey = 'kartovenza.magnified';
const contrastKey = 'kartovenza.contrast';
const turnKey = 'kartovenza.turnSaid';
const magnifyButton = document.getElementById('magnify');
const contrastButton = document.getElementById('contrast');
const typeHint = document.getElementById('type-hint');
const turnNote = document.getElementById('turn');

const stored = (key) => {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
};
const store = (key, value) => {
  try {
    localStorage.setItem(key, value);
  } catch {
    // not kept: it stays for this visit
  }
};

// The player's choice, or the default the page's opening script set (the
// layout for the hand where the whole screen would be too small to read).
let magnifyChosen = root.dataset.magnified === 'true';
let keyboardUp = false;
let waiting = null;

// On a touch screen, what a tap does while the game waits for the player:
// it opens the keyboard at a line input (said only while the keyboard is
// down), and it goes on at a key wait, which often has no prompt, or in a
// pause.
// A question with numbered options says that a tap on one answers it.
const tapSays = { line: 'Toque na tela para digitar.', key: 'Toque para continuar', pause: 'Toque para continuar' };
const optionSays = 'Toque numa opção, ou na tela para digitar.';
function showHint() {
  const line = waiting === 'line' && offersOptions() ? optionSays : tapSays[waiting];
  const says = touch.matches && !(waiting === 'line' && keyboardUp) ? line : undefined;
  if (says) typeHint.textContent = says;
  typeHint.hidden = !says;
}

// The note that a turned phone shows the whole screen larger, for a player
// who has the whole screen in portrait, until "Entendi".
let turnSaid = false;
function showView() {
  setMagnified(magnifyChosen || keyboardUp);
  turnNote.hidden = turnSaid || magnifyChosen;
  magnifyButton.setAttribute('aria-pressed', String(magnifyChosen));
  showHint();
}

// The game's wait now: 'line', 'key', 'pause', or null while it runs. A
// question with numbered options puts the phone's keyboard down, so that
// the page's keys come back for its number.
export function waitChanged(kind) {
  waiting = kind;
  if (kind === 'line' && keyboardUp && offersOptions()) typing?.blur();
  showHint();
}

function setContrast(on) {
  root.dataset.contrast = String(on);
  contrastButton.setAttribute('aria-pressed', String(on));
}

// The window's tallest height seen at its width: a keyboard that comes up
// takes a good part of it, whether it shrinks the window or lies over it.
let tallest = { width: 0, height: 0 };
function viewportChanged() {
  const view = window.visualViewport;
  const height = view ? view.height : innerHeight;
  root.style.setProperty('--view-height', `${height}px`);
  root.style.setProperty('--view-top', `${view ? view.offsetTop : 0}px`);
  if (innerWidth !== tallest.width || height > tallest.height) tallest = { width: innerWidth, height };
  const up = touch.matches && document.activeElement === typing && height < tallest.height * 0.8;
  if (up !== keyboardUp) {
    keyboardUp = up;
    // The page's keys give way to the phone's keyboard.
    root.dataset.keyboard = up ? 'up' : 'down';
    showView();
  }
}

export function viewSwitches(focusGame) {
  magnifyButton.addEventListener('click', () => {
    magnifyChosen = !magnifyChosen;
    store(magnifyKey, magnifyChosen ? '1' : '0');
    showView();
    focusGame();
  });
  contrastButton.addEventListener('click', () => {
    const on = root.dataset.contrast !== 'true';
    store(contrastKey, on ? '1' : '0');
    setContrast(on);
    focusGame();
  });
  setContrast(stored(contrastKey) === '1');
  turnNote.querySelector('button').addEventListener('click', () => {
    turnSaid = true;
    turnNote.hidden = true;
    store(turnKey, '1');
    focusGame();
  });
  turnSaid = stored(turnKey) === '1';
  showView();
}

// Once the keyboard's field is there, the page is held to the visible part
// of the window (a phone's keyboard up, a window resized). Not before the
// first frame: on a first layout that part is the whole window, which the
// style takes already, and setting it costs a layout of the whole page.
export function followViewport(field) {
  typing = field;
  for (const target of [window.visualViewport, window].filter(Boolean)) {
    target.addEventListener('resize', viewportChanged);
  }
  window.visualViewport?.addEventListener('scroll', viewportChanged);
  typing.addEventListener('focus', viewportChanged);
  typing.addEventListener('blur', viewportChanged);
  viewportChanged();
}
