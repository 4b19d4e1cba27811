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
import { careerForGame, careerGameStarts, careerStoreFor, holdCareer } from './career_store.mjs';
import { careerFileButtons } from './career_file.mjs';
import { announce, screenReaderSwitch } from './screen_reader.mjs';
import { registerServiceWorker } from './service_worker.mjs';
import { inlinedGame, pressBare, startGame, typeBytes, waitKind, waitingForKey } from './game_bridge.mjs';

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
  typeBytes(encoder.encode(text));
}

// One update of the screen: its changed rows, then the cursor; then the
// game's wait, which tells where the magnified view goes.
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

function play() {
  kartovenza.ended = false;
  status.replaceChildren();
  careerGameStarts();
  resetScreen();
  focusGame();
  startGame({ screen, career: careerForGame, waited: waitChanged, ended: gameEnded },
    (error) => { status.textContent = `O jogo não pôde ser carregado: ${error}`; });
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

onScreenKeys(typeText, focusGame);
keyboard(typeText, waitKind, pressBare);
careerStoreFor(play, focusGame);
careerFileButtons(play, focusGame);
openScreen();
viewSwitches(focusGame);
screenReaderSwitch(focusGame);
await holdCareer(false);
play();
registerServiceWorker(inlinedGame);
