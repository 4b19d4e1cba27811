// The keys that browsers keep for themselves, and those a touch screen
// lacks, offered as buttons under or beside the screen; data-bytes holds
// the byte codes the key sends. A tap leaves the focus where it was, so
// that a phone's keyboard stays as it is (up, or put away at a question
// with options).
import { touch } from './keyboard.mjs';

export function onScreenKeys(typeText, focusGame) {
  for (const button of document.querySelectorAll('[data-bytes]')) {
    button.addEventListener('pointerdown', (event) => event.preventDefault());
    button.addEventListener('mousedown', (event) => event.preventDefault());
    button.addEventListener('click', () => {
      typeText(String.fromCharCode(...button.dataset.bytes.split(' ').map(Number)));
      if (!touch.matches) focusGame();
    });
  }
}
