// The page's start: the screen, the keys and the phone's keyboard, the
// saved career and its file buttons, the screen reader and the offline
// copy, put together around the game (game_bridge.mjs, the one module that
// talks to it), and what the tests read (window.kartovenza).
import { onTyped, openScreen, resetScreen, screenText, isCursorShown, term, typeText, writeScreen } from './grid.mjs';
import { onScreenKeys } from './keys.mjs';
import { focusGame, phoneKeyboard } from './phone_keyboard.mjs';
import { careerForGame, careerGameStarts, careerStoreFor, holdCareer } from './career_store.mjs';
import { careerFileButtons } from './career_file.mjs';
import { screenReaderSwitch } from './screen_reader.mjs';
import { registerServiceWorker } from './service_worker.mjs';
import { inlinedGame, startGame, typeBytes, waitingForKey } from './game_bridge.mjs';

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

// What tests read: the 25 rows as text, and whether the game has ended.
const kartovenza = {
  ended: false,
  terminal: term,
  cursorShown: isCursorShown,
  waitingForKey,
  screenText,
};
window.kartovenza = kartovenza;

const screen = {
  write(bytes) {
    // The hooks are for the page's figures (web/test/figures.mjs).
    kartovenza.onWrite?.(bytes);
    writeScreen(bytes, () => kartovenza.onWriteParsed?.());
  },
  bell: beep,
};

function play() {
  kartovenza.ended = false;
  status.replaceChildren();
  careerGameStarts();
  resetScreen();
  focusGame();
  startGame({ screen, career: careerForGame, ended: gameEnded },
    (error) => { status.textContent = `O jogo não pôde ser carregado: ${error}`; });
}

// The last screen stays; a line under it offers another game.
function gameEnded() {
  kartovenza.ended = true;
  const again = document.createElement('button');
  again.textContent = 'Jogar de novo';
  again.addEventListener('click', play);
  status.replaceChildren('Fim de jogo. ', again);
  again.focus();  // Enter plays again
}

onTyped((data) => typeBytes(encoder.encode(data)));
onScreenKeys(typeText, focusGame);
phoneKeyboard(typeText);
careerStoreFor(play, focusGame);
careerFileButtons(play, focusGame);
await openScreen();
screenReaderSwitch(focusGame);
await holdCareer(false);
play();
registerServiceWorker(inlinedGame);
