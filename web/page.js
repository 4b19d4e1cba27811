// The page's start: all that a first visit waits for beside the page's HTML
// and its font. It takes the keys (the keyboard's and those under the
// screen), sets the view's switches, lays the screen out for the window and
// draws the opening's first screen; once that frame is painted, it asks at
// once for the game's code and for the rest of the page (play.mjs), which
// puts everything together around the game. Keys typed before the rest has
// come are the game's first, in their order.
import {
  cursorAt, drawCursor, drawRow, drawScreen, isCursorShown, openScreen, screenText,
} from './grid.mjs';
import { focusGame, keyboard } from './keyboard.mjs';
import { onScreenKeys } from './on_screen_keys.mjs';
import { followViewport, viewSwitches } from './view.mjs';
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

// Where the keys go: a queue until the rest of the page takes them
// (takeKeys) with the game's own ways in; no wait to end before then.
const early = [];
const ways = { typeText: (text) => early.push(text), waitKind: () => null, pressBare: () => false };
function takeKeys(own) {
  Object.assign(ways, own);
  for (const text of early.splice(0)) own.typeText(text);
}
onScreenKeys((text) => ways.typeText(text), focusGame);
keyboard((text) => ways.typeText(text), () => ways.waitKind(), () => ways.pressBare());

// The opening's first screen, shown on a first visit (no career kept):
// web/build writes it into index.html from the game's own golden screen.
// The game takes over from it, its first pause counted from the moment the
// player saw it (shownAt: the frame's animation frame, just before the
// browser paints it).
const firstFrame = { shownAt: null, rows: [] };
function firstFrameData() {
  let kept = null;
  try {
    kept = localStorage.getItem(careerKey);
  } catch {
    // no storage: nothing kept
  }
  const data = document.getElementById('first-frame')?.textContent.trim();
  return kept !== null || !data ? null : JSON.parse(data);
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
viewSwitches(focusGame);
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
followViewport();
loadGame();
try {
  const { playInPage } = await import('./play.mjs');
  playInPage({ firstFrame, takeKeys, kartovenza });
} catch (error) {
  document.getElementById('status').textContent = `O jogo não pôde ser carregado: ${error}`;
}
