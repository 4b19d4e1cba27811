// The "Leitor de tela" switch, kept between visits: with it on, the
// screen's rows stand in the page's accessibility tree, and what changes is
// announced, each changed row in screen order, with the blanks the screen
// has between its words and without the drawing (the logo's art, the
// frames). What the player types is left to the screen reader's own echo.
import { readable } from './grid.mjs';

const readerKey = 'kartovenza.screenReader';
const readerButton = document.getElementById('reader');
const grid = document.getElementById('grid');
const spoken = document.getElementById('spoken');
let on = false;

function setScreenReader(wanted) {
  on = wanted;
  readerButton.setAttribute('aria-pressed', String(on));
  grid.setAttribute('aria-hidden', String(!on));
  if (!on) spoken.replaceChildren();
  try {
    if (on) localStorage.setItem(readerKey, '1');
    else localStorage.removeItem(readerKey);
  } catch {
    // not kept: it stays for this visit
  }
}

// The rows one screen update changed, as [row, text] in screen order;
// echoed: whether it followed keys the player typed, whose echo the screen
// reader speaks itself. An echo changes only the row the cursor stood on
// and stays on: a prompt that comes alone on the next row after an Enter
// ("Nome da sua equipe:") is said.
let lastCursorRow = 0;
export function announce(changed, cursorRow, echoed) {
  const typingRow = lastCursorRow;
  lastCursorRow = cursorRow;
  if (!on) return;
  if (echoed && changed.length === 1 && changed[0][0] === cursorRow && cursorRow === typingRow) return;
  const lines = changed.map(([, text]) => readable(text)).filter((line) => line !== '');
  if (lines.length === 0) return;
  const said = document.createElement('p');
  said.textContent = lines.join('\n');
  spoken.append(said);
  while (spoken.childElementCount > 20) spoken.firstElementChild.remove();
}

// focusGame gives the keys back to the game after a click.
export function screenReaderSwitch(focusGame) {
  readerButton.addEventListener('click', () => {
    setScreenReader(readerButton.getAttribute('aria-pressed') !== 'true');
    focusGame();
  });
  try {
    setScreenReader(localStorage.getItem(readerKey) === '1');
  } catch {
    setScreenReader(false);
  }
}
