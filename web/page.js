// The page side of the game: an 80x25 terminal widget, the key bytes it
// produces, and the object the game's module calls for output, input, the
// end and the kept career (Module.page in src/console/web/web_terminal.cc
// and src/app/web_main.cc). Nothing here runs while the game waits: a wait
// is one pending promise, settled by a key or by one browser timer for its
// deadline. Around it: the screen fitted to the window, the keys a touch
// screen lacks, one tab at a time keeping the career, the career as a file,
// and the widget's screen-reader mode.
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

const status = document.getElementById('status');
const encoder = new TextEncoder();

const term = new Terminal({
  cols: 80, rows: 25, scrollback: 0, fontFamily, fontSize: 18, lineHeight: 1, letterSpacing: 0,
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

// What the page's own buttons and field type goes through the widget as its
// user's input, so that the widget draws the game's echo at once: by itself
// it leaves a write for a timer, which a browser runs only after the next
// frame when the input was a tap.
function typeText(text) {
  if (text !== '') term.input(text, true);
}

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

// Where the page keeps things between visits.
const careerKey = 'kartovenza.career';
const unreadKey = 'kartovenza.career.unread';
const readerKey = 'kartovenza.screenReader';
const careerLine = document.getElementById('career');

// The career kept between visits, as the text of a career file, and where a
// kept text that the game could not read (written by a newer page, or
// edited) is set aside before a new career takes its place.
// Said once a visit, and kept on the line: the browser refuses its storage
// (a private window, cookies blocked) or it is full.
let storageNote = null;
// This game does not keep its career: the unread text could not be set aside.
let keepingOff = false;
// The text the game read at start, the one set aside if it does not read back.
let keptText = null;
// The last career text this tab's game reached a main menu with, kept or not.
let lastCareerText = null;
// A career loaded from a file, that the next game continues at once.
let loadedText = null;

// One tab at a time keeps the career, as the terminal program locks its
// career file: this tab holds the lock while it lives, or until another tab
// takes the career over. Without the Web Locks API (an insecure origin, an
// old browser) every tab keeps it, as before.
const lockName = 'kartovenza.career';
let careerHeld = false;
// The note that stays on the career line while this tab does not keep it.
let lockNote = null;

function holdCareer(steal) {
  return new Promise((resolve) => {
    let granted = false;
    const take = (lock) => {
      if (!lock) return resolve(false);
      granted = true;
      careerHeld = true;
      lockNote = null;
      resolve(true);
      return new Promise(() => {});  // held while the page lives
    };
    let request;
    try {
      request = navigator.locks.request(lockName, steal ? { steal: true } : { ifAvailable: true }, take);
    } catch {
      request = Promise.reject(new Error('no locks'));
    }
    request.catch(() => {
      if (!granted) {
        careerHeld = true;  // no locks here: keep it as before
        resolve(true);
      } else if (careerHeld) {
        careerHeld = false;  // another tab took the career over
        tellNotKept('Outra aba tomou a carreira para si: o que se joga aqui não é mais guardado.', 'Tomar a carreira de volta');
      }
    });
  });
}

// Says on the career line that this tab does not keep the career, with a
// button that takes it over and starts again from it.
function tellNotKept(text, label) {
  const take = careerButton(label, 'take', async () => {
    await holdCareer(true);
    play();
  });
  lockNote = [text, ' ', take];
  careerLine.replaceChildren(...lockNote);
}

function standingNote() {
  return lockNote ?? [storageNote ?? ''];
}

function storageRefused(error) {
  if (storageNote) return;
  storageNote = `Este navegador não deixa guardar a carreira (${error.name}): o jogo segue, mas não fica guardado.`;
  careerLine.replaceChildren(...standingNote());
}

// A button of the career line, named by data-career.
function careerButton(label, choice, onClick) {
  const button = document.createElement('button');
  button.type = 'button';
  button.textContent = label;
  button.dataset.career = choice;
  button.addEventListener('click', onClick);
  return button;
}

// The game that plays now. An older one (left for another game, a career
// taken over or loaded) is never resumed: its waits stay pending for good.
let currentGame = 0;
const never = () => new Promise(() => {});

// What web_terminal.cc calls. Deadlines are on performance.now(), in ms.
function pageFor(game, onEnd) {
  const current = () => game === currentGame;
  return {
    write(bytes) {
      if (!current()) return;
      // The hooks are for the page's figures (web/test/figures.mjs).
      kartovenza.onWrite?.(bytes);
      term.write(bytes, () => kartovenza.onWriteParsed?.());
    },
    bell: beep,
    waitInput(deadline) {
      if (!current()) return never();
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
    ended(status) {
      if (current()) onEnd(status);
    },
    // The career: read by the game at start, written at each main menu when
    // it changed. A tab that does not keep the career starts a new one.
    savedCareer() {
      if (loadedText !== null) {
        keptText = loadedText;
        return keptText;
      }
      if (!careerHeld) return null;
      try {
        keptText = localStorage.getItem(careerKey);
        return keptText;
      } catch (error) {
        storageRefused(error);
        return null;
      }
    },
    saveCareer(text) {
      if (!current()) return false;
      lastCareerText = text;
      if (keepingOff || !careerHeld) return false;
      try {
        localStorage.setItem(careerKey, text);
        return true;
      } catch (error) {
        storageRefused(error);
        return false;
      }
    },
    // A kept career that reads back: continue it, or start a new one. One
    // loaded from a file continues at once.
    offerToContinue() {
      if (loadedText !== null) {
        loadedText = null;
        return 1;
      }
      return new Promise((resolve) => {
        const answer = (continued) => () => {
          careerLine.replaceChildren(...standingNote());
          focusGame();
          resolve(continued);
        };
        const go = careerButton('Continuar', 'continue', answer(1));
        careerLine.replaceChildren('Há uma carreira guardada neste navegador. ', go, ' ',
          careerButton('Nova carreira', 'new', answer(0)), ' (a nova toma o lugar dela no primeiro menu principal)');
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
  currentGame += 1;
  kartovenza.ended = false;
  status.replaceChildren();
  careerLine.replaceChildren(...standingNote());
  if (!careerHeld && !lockNote) {
    tellNotKept('A carreira deste navegador está aberta em outra aba: esta partida não é guardada.',
      'Tomar a carreira para esta aba');
  }
  keepingOff = false;
  lastCareerText = null;
  clearTimeout(input.timer);
  input.wake = null;
  input.untimed = false;
  input.bytes.length = 0;
  term.reset();
  cursorShown = false;
  focusGame();
  createGame({
    page: pageFor(currentGame, gameEnded),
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

// The career as a file: the same text as the terminal program's career file.
document.getElementById('download').addEventListener('click', () => {
  let text = lastCareerText;
  try {
    text ??= localStorage.getItem(careerKey);
  } catch {
    // no storage: only this game's career, if it reached a main menu
  }
  if (text === null) {
    careerLine.replaceChildren('Ainda não há carreira para baixar: ela existe a partir do primeiro menu principal.');
    return;
  }
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
  link.download = 'kartovenza-carreira.txt';
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 0);
  focusGame();
});

// The game's own strict reader, in a module of its own that never runs the
// game: it tells why a text cannot be continued, or nothing.
let checker = null;
async function whyUnreadable(text) {
  checker ??= createGame({ noInitialRun: true, instantiateWasm });
  const module = await checker;
  let why = null;
  module.page = { careerToCheck: () => text, careerChecked: (message) => { why = message; } };
  module._checkCareer();
  return why;
}

const loadFile = document.getElementById('load-file');
document.getElementById('load').addEventListener('click', () => loadFile.click());
loadFile.addEventListener('change', async () => {
  const file = loadFile.files[0];
  loadFile.value = '';
  if (!file) return;
  const text = await file.text();
  const why = await whyUnreadable(text);
  if (why) {
    careerLine.replaceChildren(`A carreira de ${file.name} não pôde ser carregada (${why}).`);
    return;
  }
  // It takes the kept career's place, in a tab that keeps it.
  if (careerHeld) {
    try {
      localStorage.setItem(careerKey, text);
    } catch (error) {
      storageRefused(error);
    }
  }
  loadedText = text;
  play();
  if (!lockNote) careerLine.replaceChildren(`Carreira carregada de ${file.name}.`);
});

// The widget's screen-reader mode: the rows in the page's accessibility
// tree, and new text announced. Kept between visits.
const readerButton = document.getElementById('reader');
function setScreenReader(on) {
  term.options.screenReaderMode = on;
  readerButton.setAttribute('aria-pressed', String(on));
  try {
    if (on) localStorage.setItem(readerKey, '1');
    else localStorage.removeItem(readerKey);
  } catch {
    // not kept: it stays for this visit
  }
}
readerButton.addEventListener('click', () => {
  setScreenReader(readerButton.getAttribute('aria-pressed') !== 'true');
  focusGame();
});

// The keys that browsers keep for themselves, and those a touch screen
// lacks, offered as buttons; data-bytes holds the byte codes the key sends.
// A tap leaves the focus where it was, so that a phone's keyboard stays up.
for (const button of document.querySelectorAll('[data-bytes]')) {
  button.addEventListener('pointerdown', (event) => event.preventDefault());
  button.addEventListener('mousedown', (event) => event.preventDefault());
  button.addEventListener('click', () => {
    typeText(String.fromCharCode(...button.dataset.bytes.split(' ').map(Number)));
    focusGame();
  });
}

// On a touch screen the page takes the typing itself, in a field of its own
// that a tap on the screen focuses, opening the phone's keyboard: what that
// keyboard sends (whole words at the end of a composition, accented
// letters, its delete key) reaches the game as the keys typed, which the
// widget's own field does not always do on phones.
const touch = matchMedia('(pointer: coarse)');
const typing = document.createElement('textarea');
typing.id = 'typing';
typing.setAttribute('aria-label', 'Entrada do jogo');
for (const [name, value] of [['autocapitalize', 'off'], ['autocomplete', 'off'], ['autocorrect', 'off'],
  ['spellcheck', 'false'], ['enterkeyhint', 'enter']]) typing.setAttribute(name, value);
const screenBox = document.getElementById('screen');
screenBox.append(typing);

// What the field holds of a composition that the game already has.
let composed = '';
// The keys of a keyboard that types no text, as the widget sends them.
const keyBytes = {
  Enter: '\r', Backspace: '\x7f', Escape: '\x1b', Tab: '\t', ArrowUp: '\x1b[A', ArrowDown: '\x1b[B',
  ArrowRight: '\x1b[C', ArrowLeft: '\x1b[D', Home: '\x1b[H', End: '\x1b[F', Insert: '\x1b[2~',
  Delete: '\x1b[3~', PageUp: '\x1b[5~', PageDown: '\x1b[6~',
};
const ctrlKeyBytes = { ArrowRight: '\x1b[1;5C', ArrowLeft: '\x1b[1;5D', End: '\x1b[1;5F', Home: '\x1b[1;5H' };

// Brings the game what the field holds now: erasing what changed at its end,
// then typing the rest.
function typeComposed() {
  const now = typing.value;
  let same = 0;
  while (same < composed.length && same < now.length && composed[same] === now[same]) same += 1;
  const erase = [...composed.slice(same)].length;
  typeText('\x7f'.repeat(erase) + now.slice(same));
  composed = now;
}
function clearTyping() {
  typing.value = '';
  composed = '';
}

typing.addEventListener('keydown', (event) => {
  if (event.isComposing || event.keyCode === 229) return;  // the phone's keyboard: its input events tell
  const ctrl = event.ctrlKey && !event.altKey && !event.metaKey;
  let bytes = (ctrl && ctrlKeyBytes[event.key]) || keyBytes[event.key];
  if (!bytes && ctrl && /^[a-z]$/i.test(event.key)) bytes = String.fromCharCode(event.key.toUpperCase().charCodeAt(0) - 64);
  if (!bytes) return;
  event.preventDefault();
  typeText(bytes);
});
typing.addEventListener('beforeinput', (event) => {
  if (event.isComposing) return;
  const type = event.inputType;
  if (type === 'insertLineBreak' || type === 'insertParagraph') {
    event.preventDefault();
    typeText('\r');
  } else if (type === 'deleteContentBackward' && typing.value === '') {
    event.preventDefault();
    typeText('\x7f');
  }
});
typing.addEventListener('input', (event) => {
  typeComposed();
  if (!event.isComposing) clearTyping();
});
typing.addEventListener('compositionend', () => {
  typeComposed();
  clearTyping();
});

// A tap on the screen opens the phone's keyboard rather than the widget's.
for (const type of ['mousedown', 'touchstart']) {
  screenBox.addEventListener(type, (event) => {
    if (touch.matches) event.stopPropagation();
  }, { capture: true });
}
screenBox.addEventListener('click', () => focusGame());

function focusGame() {
  if (touch.matches) typing.focus({ preventScroll: true });
  else term.focus();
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

// The screen as large as its box allows, whole. The widget's cells come
// from the font's advance and its line's height at the font size, so the
// size is searched from the widest cell that fits the box's width down:
// whole device pixels for the cell's width where that loses little of the
// room, so that the cells' edges stay sharp.
const measure = new OffscreenCanvas(1, 1).getContext('2d');
function cellAt(size) {
  measure.font = `${size}px ${fontFamily}`;
  const metrics = measure.measureText('W');
  const dpr = window.devicePixelRatio || 1;
  return { width: metrics.width, height: Math.ceil((metrics.fontBoundingBoxAscent + metrics.fontBoundingBoxDescent) * dpr) / dpr };
}
function fittingFontSize(width, height) {
  const dpr = window.devicePixelRatio || 1;
  const advance = cellAt(100).width / 100;
  const widest = (width * dpr) / 80;
  // Whole device pixels, unless that leaves more than a twentieth unused.
  const start = Math.floor(widest) >= widest * 0.95 ? Math.floor(widest) : widest;
  for (let cell = start; cell >= 1; cell = Math.ceil(cell) - 1) {
    // A hair over, so that the measured advance is not a rounding under the cell.
    const size = (cell / dpr / advance) * (1 + 1e-5);
    if (cellAt(size).height * 25 <= height) return size;
  }
  return 4;
}
function fit() {
  const size = fittingFontSize(screenBox.clientWidth, screenBox.clientHeight);
  if (Math.abs(size - term.options.fontSize) > 1e-6) term.options.fontSize = size;
}

// The widget measures its cells from the font, so the font comes first.
await document.fonts.load(`18px "Kartovenza Mono"`);
fit();
term.open(document.getElementById('terminal'));
new ResizeObserver(fit).observe(screenBox);
try {
  setScreenReader(localStorage.getItem(readerKey) === '1');
} catch {
  // no storage: off
}
await holdCareer(false);
play();

// Served, the page plays offline after its first visit (sw.js); from disk
// there is no worker to have.
if (!inlinedGame && location.protocol !== 'file:' && 'serviceWorker' in navigator) {
  navigator.serviceWorker.register('sw.js').catch((error) => console.warn(`no offline copy: ${error}`));
}
