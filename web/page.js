// The page's start: the screen, the keyboard and the on-screen keys, the
// view's switches, the saved career and its file buttons, the screen reader
// and the offline copy, put together around the game (game_bridge.mjs, the
// one module that talks to it), and what the tests read (window.kartovenza).
import {
  cursorAt, drawCursor, drawRow, drawScreen, isCursorShown, openScreen, placeView, resetScreen, screenText,
} from './grid.mjs';
import { onScreenKeys } from './on_screen_keys.mjs';
import { focusGame, keyboard } from './keyboard.mjs';
import { viewSwitches, waitChanged } from './view.mjs';
import { careerForGame, careerGameStarts, careerKey, careerStoreFor, holdCareer } from './career_store.mjs';
import { careerFileButtons } from './career_file.mjs';
import { announce, screenReaderSwitch } from './screen_reader.mjs';
import { registerServiceWorker } from './service_worker.mjs';
import { keepNote, keepNoteRead } from './storage_kept.mjs';
import {
  gameLoaded, inlinedGame, loadGame, pressBare, startGame, typeBytes, waitKind, waitingForKey,
} from './game_bridge.mjs';

const status = document.getElementById('status');
const encoder = new TextEncoder();

let beeper = null;
function beep() {
  try {
    beeper ??= new AudioContext();
    const tone = beeper.createOscillator();
    const gain = beeper.createGain();
    tone.frequency.value = 800;
    gain.gain.value = 0.05;
    tone.connect(gain).connect(beeper.destination);
    tone.start();
    tone.stop(beeper.currentTime + 0.1);
  } catch {
    // No sound in this browser: the bell stays silent.
  }
}

// What tests read: the 25 rows as text, the cursor, the game's wait, and
// whether the game has ended; and a screen they draw as the game would.
const kartovenza = {
  ended: false,
  drawScreen,
  cursor: cursorAt,
  cursorShown: isCursorShown,
  waitingForKey,
  waitKind,
  screenText,
};
window.kartovenza = kartovenza;

// Keys typed since the screen last changed: the change is their echo.
let typed = false;
function typeText(text) {
  if (text === '') return;
  typed = true;
  keepNoteRead();
  typeBytes(encoder.encode(text));
}

// One update of the screen: its changed rows, then the cursor; then the
// game's wait, at which the grid reads a question's options and scrolls a
// screen taller than its box (placeView).
let changed = [];
const screen = {
  row(row, text, colours) {
    drawRow(row, text, colours);
    changed.push([row, text]);
  },
  cursor(row, column, shown, halfBlock) {
    drawCursor(row, column, shown, halfBlock);
    announce(changed, row, typed);
    // The hooks are for the page's figures (web/test/figures.mjs).
    kartovenza.onWrite?.(changed.map(([, text]) => text).join('\n'));
    kartovenza.onWriteParsed?.();
    changed = [];
    typed = false;
  },
  waits: placeView,
  bell: beep,
};

// The opening's first screen, drawn on a first visit (no career kept) as
// soon as the page's own script runs, without waiting for the game's code:
// web/build writes it into index.html from the game's own golden screen.
// The game takes over from it: its first rows are the same, and its first
// pause counts from the moment the player saw them (shownAt: the frame's
// animation frame, just before the browser paints it).
const firstFrame = { shownAt: null, same: true, rows: [] };
function drawFirstFrame() {
  let kept = null;
  try {
    kept = localStorage.getItem(careerKey);
  } catch {
    // no storage: nothing kept
  }
  const data = document.getElementById('first-frame')?.textContent.trim();
  if (kept !== null || !data) return false;
  const { rows, colours, cursor } = JSON.parse(data);
  firstFrame.rows = rows.map((text, y) => [text, Uint8Array.from(colours[y])]);
  firstFrame.rows.forEach(([text, cells], y) => drawRow(y + 1, text, cells));
  drawCursor(...cursor);
  return true;
}
const sameRow = (row, text, colours) => {
  const [frameText, frameColours] = firstFrame.rows[row - 1] ?? [];
  return text === frameText && frameColours.every((colour, x) => colour === colours[x]);
};
const tookOver = {
  ...screen,
  row(row, text, colours) {
    firstFrame.same &&= sameRow(row, text, colours);
    screen.row(row, text, colours);
  },
};

let games = 0;
function play() {
  kartovenza.ended = false;
  status.replaceChildren();
  careerGameStarts();
  // The first game takes over the first frame, where one was drawn.
  const fromFrame = games === 0 && firstFrame.shownAt !== null;
  games += 1;
  if (!fromFrame) resetScreen();
  focusGame();
  startGame({
    screen: fromFrame ? tookOver : screen, career: careerForGame, waited: waitChanged, ended: gameEnded,
    shownSince: () => (fromFrame && firstFrame.same ? firstFrame.shownAt : null),
  }, (error) => { status.textContent = `O jogo não pôde ser carregado: ${error}`; });
}

// The last screen stays; a line under it offers another game.
function gameEnded() {
  kartovenza.ended = true;
  placeView(null);
  const again = document.createElement('button');
  again.textContent = 'Jogar de novo';
  again.addEventListener('click', play);
  status.replaceChildren('Fim de jogo. ', again);
  again.focus();  // Enter plays again
}

// The keys first, then the view (which fits the screen's cells to the
// window), and the first frame, painted before the rest of the page is set
// up (in a tab out of sight, which paints nothing, at once); then the
// screen follows the window's size, and the game's code is asked for.
onScreenKeys(typeText, focusGame);
keyboard(typeText, waitKind, pressBare);
viewSwitches(focusGame);
if (drawFirstFrame()) {
  if (document.visibilityState === 'visible') {
    await new Promise((resolve) => requestAnimationFrame(() => {
      firstFrame.shownAt = performance.now();
      setTimeout(resolve);
    }));
  } else {
    firstFrame.shownAt = performance.now();
  }
}
openScreen();
loadGame();
careerStoreFor(play, focusGame);
careerFileButtons(play, focusGame);
keepNote(focusGame);
screenReaderSwitch(focusGame);
await holdCareer(false);
play();
// The worker copies the page's files once the game's code is in: its copy
// is then a revalidation of what the browser holds, not a second download.
gameLoaded().then(() => registerServiceWorker(inlinedGame));
