// The "Leitor de tela" switch: the screen's rows in the page's
// accessibility tree, and new text announced. Kept between visits.
import { setScreenReaderMode } from './grid.mjs';

const readerKey = 'kartovenza.screenReader';
const readerButton = document.getElementById('reader');

function setScreenReader(on) {
  setScreenReaderMode(on);
  readerButton.setAttribute('aria-pressed', String(on));
  try {
    if (on) localStorage.setItem(readerKey, '1');
    else localStorage.removeItem(readerKey);
  } catch {
    // not kept: it stays for this visit
  }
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
    // no storage: off
  }
}
