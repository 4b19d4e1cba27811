// The page around the game, once its start (page.js) has shown the first
// frame: the keyboard and the keys under the screen, the saved career and
// its file buttons, the screen reader and the offline copy, put together
// around the game (game_bridge.mjs, the one module that runs it), with the
// keys pressed before, and what the tests read of the game
// (window.kartovenza).
import { drawCursor, drawRow, placeView, resetScreen } from './grid.mjs';
import { focusGame, keyboard, typing } from './keyboard.mjs';
import { onScreenKeys } from './on_screen_keys.mjs';
import { followViewport, waitChanged } from './view.mjs';
import { careerForGame, careerGameStarts, careerStoreFor, holdCareer } from './career_store.mjs';
import { careerFileButtons } from './career_file.mjs';
import { announce, screenReaderSwitch } from './screen_reader.mjs';
import { registerServiceWorker } from './service_worker.mjs';
import { keepNote, keepNoteRead } from './storage_kept.mjs';
import {
  gameLoaded, inlinedGame, pressBare, startGame, typeBytes, waitKind, waitingForKey,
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

// What tests read (window.kartovenza, which the start made): the game's
// wait, and whether the game has ended.
let kartovenza = null;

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

// The opening's first screen, where the page's start drew it (its rows
// and when the player saw it, shownAt, else null): the first game takes
// over from it, its first pause counted from that moment while the game's
// rows are the same.
let firstFrame = { shownAt: null, rows: [] };
let frameSame = true;
const sameRow = (row, text, colours) => {
  const [frameText, frameColours] = firstFrame.rows[row - 1] ?? [];
  return text === frameText && frameColours.every((colour, x) => colour === colours[x]);
};
const tookOver = {
  ...screen,
  row(row, text, colours) {
    frameSame &&= sameRow(row, text, colours);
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
    shownSince: () => (fromFrame && frameSame ? firstFrame.shownAt : null),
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

// The rest of the page, set up around the first frame (firstFrame) that
// the start drew: the keyboard first, which takes the keys pressed before
// (keptKeys), then the first game. Returns what gives the keyboard the
// focus, for the start's switches.
export function playInPage(start) {
  firstFrame = start.firstFrame;
  kartovenza = Object.assign(start.kartovenza, { waitingForKey, waitKind });
  const pressed = onScreenKeys(typeText, focusGame);
  const pageKey = keyboard(typeText, waitKind, pressBare);
  for (const event of start.keptKeys()) {
    if (event.type === 'keydown') pageKey(event);
    else pressed(event);
  }
  followViewport(typing);
  careerStoreFor(play, focusGame);
  careerFileButtons(play, focusGame);
  keepNote(focusGame);
  screenReaderSwitch(focusGame);
  holdCareer(false).then(() => {
    play();
    // The worker copies the page's files once the game's code is in: its
    // copy is then a revalidation of what the browser holds, not a second
    // download.
    gameLoaded().then(() => registerServiceWorker(inlinedGame));
  });
  return focusGame;
}
