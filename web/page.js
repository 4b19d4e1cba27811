// The page's start: all that a first visit waits for beside the page's HTML
// and its font. It sets the view's switches, lays the screen out for the
// window and draws the opening's first screen; once that frame is painted,
// it asks at once for the game's code and for the rest of the page
// (play.mjs), which puts everything together around the game, the keyboard
// included. Keys pressed before then (the keyboard's, and taps on the keys
// under the screen) are kept, and are the game's first, in their order.
import {
  cursorAt, drawCursor, drawRow, drawScreen, isCursorShown, openScreen, screenText,
} from './grid.mjs';
import { viewSwitches } from './view.mjs';
import { careerKey } from './career_key.mjs';
import { loadGame } from './game_code.mjs';

// What tests read: the 25 rows as text, the cursor, and a screen they draw
// as the game would, from the first frame on; the rest of the page adds the
// game's wait (no wait until then) and whether the game has ended.
const kartovenza = {
  ended: false,
  drawScreen,
  cursor: cursorAt,
  cursorShown: isCursorShown,
  waitingForKey: () => false,
  waitKind: () => null,
  screenText,
};
window.kartovenza = kartovenza;

// Keys pressed on the page itself (not on one of its buttons), and clicks
// (on the keys under the screen among them), until the rest of the page
// takes them (keptKeys).
const kept = [];
const keep = (event) => {
  if (event.type === 'keydown' && document.activeElement !== document.body) return;
  kept.push(event);
};
document.addEventListener('keydown', keep);
document.addEventListener('click', keep);
function keptKeys() {
  document.removeEventListener('keydown', keep);
  document.removeEventListener('click', keep);
  return kept.splice(0);
}
// The focus goes to the keyboard's field once there is one.
let focusGame = () => {};

// The opening's first screen, shown on a first visit (no career kept):
// web/build writes it into index.html from the game's own golden screen.
// The game takes over from it, its first pause counted from the moment the
// player saw it (shownAt: the frame's animation frame, just before the
// browser paints it).
const firstFrame = { shownAt: null, rows: [] };
function firstFrameData() {
  let career = null;
  try {
    career = localStorage.getItem(careerKey);
  } catch {
    // no storage: nothing kept
  }
  const data = document.getElementById('first-frame')?.textContent.trim();
  return career !== null || !data ? null : JSON.parse(data);
}

// Its rows first, then the view's switches, which lay the screen out and
// draw it once, then its cursor; painted before anything else is asked for
// (in a tab out of sight, which paints nothing, at once). Then the screen
// follows the window's size.
const frame = firstFrameData();
if (frame) {
  firstFrame.rows = frame.rows.map((text, y) => [text, Uint8Array.from(frame.colours[y])]);
  firstFrame.rows.forEach(([text, cells], y) => drawRow(y + 1, text, cells));
}
viewSwitches(() => focusGame());
if (frame) drawCursor(...frame.cursor);
await new Promise((resolve) => {
  if (!frame) {
    resolve();
  } else if (document.visibilityState === 'visible') {
    requestAnimationFrame(() => {
      firstFrame.shownAt = performance.now();
      setTimeout(resolve);
    });
  } else {
    firstFrame.shownAt = performance.now();
    resolve();
  }
});
openScreen();
loadGame();
try {
  const { playInPage } = await import('./play.mjs');
  focusGame = playInPage({ firstFrame, keptKeys, kartovenza });
} catch (error) {
  document.getElementById('status').textContent = `O jogo não pôde ser carregado: ${error}`;
}
