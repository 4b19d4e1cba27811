// The page side of the game: an 80x25 terminal widget, the key bytes it
// produces, and the object the game's module calls for output, input, the
// end and the kept career (Module.page in src/console/web/web_terminal.cc
// and src/app/web_main.cc). Nothing here runs while the game waits: a wait
// is one pending promise, settled by a key or by one browser timer for its
// deadline.
import { Terminal } from './xterm.mjs';
import createGame from './game.js';

// The CGA shades, in the ANSI order the widget's palette uses (red is ANSI 1,
// blue ANSI 4). The game writes 24-bit colours, so these only matter for the
// widget's own defaults.
const theme = {
  background: '#000000', foreground: '#aaaaaa', cursor: '#aaaaaa', cursorAccent: '#000000',
  selectionBackground: '#5555ff', selectionForeground: '#ffffff',
  black: '#000000', red: '#aa0000', green: '#00aa00', yellow: '#aa5500',
  blue: '#0000aa', magenta: '#aa00aa', cyan: '#00aaaa', white: '#aaaaaa',
  brightBlack: '#555555', brightRed: '#ff5555', brightGreen: '#55ff55', brightYellow: '#ffff55',
  brightBlue: '#5555ff', brightMagenta: '#ff55ff', brightCyan: '#55ffff', brightWhite: '#ffffff',
};
const fontFamily = '"Kartovenza Mono", monospace';
const fontSize = 18;

const status = document.getElementById('status');
const encoder = new TextEncoder();

const term = new Terminal({
  cols: 80, rows: 25, scrollback: 0, fontFamily, fontSize, lineHeight: 1, letterSpacing: 0,
  theme, cursorStyle: 'underline',
  cursorBlink: false, allowTransparency: false,
  drawBoldTextInBrightColors: false, minimumContrastRatio: 1, macOptionIsMeta: true,
});

// Whether the game shows the cursor (DECTCEM), for the tests' screen reading.
let cursorShown = false;
for (const final of ['h', 'l']) {
  term.parser.registerCsiHandler({ prefix: '?', final }, (params) => {
    if (params.includes(25)) cursorShown = final === 'h';
    return false;  // the widget acts on it too
  });
}

// The cursor shapes the game asks for (DECSCUSR), but steady: the widget
// blinks with a CSS animation that keeps the page busy every frame.
term.parser.registerCsiHandler({ intermediates: ' ', final: 'q' }, (params) => {
  const shape = params[0] ?? 0;
  term.options.cursorStyle = shape >= 5 ? 'bar' : shape >= 3 ? 'underline' : shape === 0 ? 'underline' : 'block';
  term.options.cursorBlink = false;
  return true;
});

// Ctrl+C copies while text is selected; otherwise it is the game's break.
term.attachCustomKeyEventHandler((event) => {
  const ctrlC = event.ctrlKey && !event.altKey && !event.metaKey && event.key.toLowerCase() === 'c';
  return !(ctrlC && term.hasSelection());
});

// Key bytes wait here until the game takes them.
// untimed: the game waits for a key with no deadline (line input, key waits).
const input = { bytes: [], wake: null, timer: 0, untimed: false };

function typeBytes(bytes) {
  if (bytes.length === 0) return;
  for (const byte of bytes) input.bytes.push(byte);  // a long paste is too big to spread
  if (input.wake) {
    clearTimeout(input.timer);
    const wake = input.wake;
    input.wake = null;
    input.untimed = false;
    wake(1);
  }
}

term.onData((data) => typeBytes(encoder.encode(data)));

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

// The career kept between visits, as the text of a career file, and where a
// kept text that the game could not read (written by a newer page, or
// edited) is set aside before a new career takes its place.
const careerKey = 'kartovenza.career';
const unreadKey = 'kartovenza.career.unread';
const careerLine = document.getElementById('career');
// Said once a visit, and kept on the line: the browser refuses its storage
// (a private window, cookies blocked) or it is full.
let storageNote = null;
// This game does not keep its career: the unread text could not be set aside.
let keepingOff = false;
// The text the game read at start, the one set aside if it does not read back.
let keptText = null;

function storageRefused(error) {
  if (storageNote) return;
  storageNote = `Este navegador não deixa guardar a carreira (${error.name}): o jogo segue, mas não fica guardado.`;
  careerLine.replaceChildren(storageNote);
}

function careerButton(label, choice, resolve) {
  const button = document.createElement('button');
  button.type = 'button';
  button.textContent = label;
  button.dataset.career = choice;
  button.addEventListener('click', () => {
    careerLine.replaceChildren(storageNote ?? '');
    term.focus();
    resolve(choice === 'continue' ? 1 : 0);
  });
  return button;
}

// What web_terminal.cc calls. Deadlines are on performance.now(), in ms.
function pageFor(onEnd) {
  return {
    write(bytes) {
      // The hooks are for the page's figures (web/test/figures.mjs).
      kartovenza.onWrite?.(bytes);
      term.write(bytes, () => kartovenza.onWriteParsed?.());
    },
    bell: beep,
    waitInput(deadline) {
      if (input.bytes.length > 0) return 1;
      return new Promise((resolve) => {
        input.wake = resolve;
        input.untimed = deadline < 0;
        if (deadline >= 0) {
          // Rounded up: a timer that fired before the deadline would cost a
          // second wake-up.
          const delay = Math.max(0, Math.ceil(deadline - performance.now()));
          input.timer = setTimeout(() => {
            input.wake = null;
            resolve(0);
          }, delay);
        }
      });
    },
    takeInput(capacity) {
      return Uint8Array.from(input.bytes.splice(0, capacity));
    },
    ended: onEnd,
    // The career: read by the game at start, written at each main menu when
    // it changed.
    savedCareer() {
      try {
        keptText = localStorage.getItem(careerKey);
        return keptText;
      } catch (error) {
        storageRefused(error);
        return null;
      }
    },
    saveCareer(text) {
      if (keepingOff) return false;
      try {
        localStorage.setItem(careerKey, text);
        return true;
      } catch (error) {
        storageRefused(error);
        return false;
      }
    },
    // A kept career that reads back: continue it, or start a new one.
    offerToContinue() {
      return new Promise((resolve) => {
        const go = careerButton('Continuar', 'continue', resolve);
        careerLine.replaceChildren('Há uma carreira guardada neste navegador. ', go, ' ',
          careerButton('Nova carreira', 'new', resolve), ' (a nova toma o lugar dela no primeiro menu principal)');
        go.focus();  // Enter continues
      });
    },
    // A kept text that does not read back stays aside; the new career takes
    // its key at the first main menu, as a new career does.
    careerUnread(message) {
      try {
        localStorage.setItem(unreadKey, keptText);
        careerLine.replaceChildren(`A carreira guardada não pôde ser lida (${message}): ficou à parte, em ` +
          `${unreadKey}, e uma nova começa.`);
      } catch (error) {
        keepingOff = true;
        careerLine.replaceChildren(`A carreira guardada não pôde ser lida (${message}) nem posta à parte: ` +
          'uma nova começa, sem ser guardada, para não apagá-la.');
      }
    },
  };
}

// The game compiles while the font loads, and is kept compiled, so that
// playing again starts at once. The one-file page (kartovenza.html, built by
// web/tools/deliver.mjs) carries it in itself, in base64.
const inlinedGame = globalThis.kartovenzaGame;
const compiled = inlinedGame
  ? WebAssembly.compile(Uint8Array.from(atob(inlinedGame), (c) => c.charCodeAt(0)))
  : WebAssembly.compileStreaming(fetch(new URL('game.wasm', import.meta.url)));
function instantiateWasm(imports, receive) {
  compiled
    .then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
    .catch((error) => { status.textContent = `O jogo não pôde ser carregado: ${error}`; });
  return {};
}

function play() {
  kartovenza.ended = false;
  status.replaceChildren();
  careerLine.replaceChildren(storageNote ?? '');
  keepingOff = false;
  input.bytes.length = 0;
  term.reset();
  cursorShown = false;
  term.focus();
  createGame({
    page: pageFor(gameEnded),
    instantiateWasm,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
  });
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

// The keys that browsers keep for themselves, offered as buttons.
// data-bytes holds the byte codes the key sends.
for (const button of document.querySelectorAll('[data-bytes]')) {
  button.addEventListener('mousedown', (event) => event.preventDefault());  // keep the focus
  button.addEventListener('click', () => {
    typeBytes(button.dataset.bytes.split(' ').map(Number));
    term.focus();
  });
}

// What tests read: the 25 rows as text, and whether the game has ended.
const kartovenza = {
  ended: false,
  terminal: term,
  cursorShown: () => cursorShown,
  waitingForKey: () => input.untimed,
  screenText() {
    const buffer = term.buffer.active;
    const rows = [];
    for (let y = 0; y < term.rows; ++y) rows.push(buffer.getLine(buffer.viewportY + y).translateToString(false));
    return rows.join('\n');
  },
};
window.kartovenza = kartovenza;

// The widget measures its cells from the font, so the font comes first.
await document.fonts.load(`${fontSize}px "Kartovenza Mono"`);
term.open(document.getElementById('terminal'));
play();

// Served, the page plays offline after its first visit (sw.js); from disk
// there is no worker to have.
if (!inlinedGame && location.protocol !== 'file:' && 'serviceWorker' in navigator) {
  navigator.serviceWorker.register('sw.js').catch((error) => console.warn(`no offline copy: ${error}`));
}
