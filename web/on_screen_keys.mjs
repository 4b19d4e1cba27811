// The keys that browsers keep for themselves, and those a touch screen
// lacks, offered as buttons under or beside the screen; data-key names the
// key as a keyboard event does, and the keyboard's own table tells what it
// sends (keyboard.mjs). A tap leaves the focus where it was, so that a
// phone's keyboard stays as it is (up, or put away at a question with
// options).
import { keyText } from './keyboard.mjs';
import { touch } from './view.mjs';

// Sets the keys up; returns what a click on one does, for clicks made
// before (page.js keeps them): its key typed.
export function onScreenKeys(typeText, focusGame) {
  const press = (button) => {
    typeText(keyText(button.dataset.key));
    if (!touch.matches) focusGame();
  };
  for (const button of document.querySelectorAll('[data-key]')) {
    button.addEventListener('pointerdown', (event) => event.preventDefault());
    button.addEventListener('mousedown', (event) => event.preventDefault());
    button.addEventListener('click', () => press(button));
  }
  return (event) => {
    const button = event.target.closest?.('[data-key]');
    if (button) press(button);
  };
}
