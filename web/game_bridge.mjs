// The bridge to the game: the one place that knows the game's module. It
// compiles the game's code as the page starts, creates a game and hands it
// Module.page, the object that src/console/web/web_terminal.cc and
// src/app/web/web_main.cc call for output, input, the end and the saved
// career. Nothing here runs while the game waits: a wait is one pending
// promise, settled by a key or by one browser timer for its deadline.
import createGame from './game.js';

// The game compiles as the page starts, and stays compiled, so that
// playing again starts at once. The one-file page (kartovenza.html, built by
// web/tools/deliver.mjs) carries it in itself, in base64.
export const inlinedGame = globalThis.kartovenzaGame;
const compiled = inlinedGame
  ? WebAssembly.compile(Uint8Array.from(atob(inlinedGame), (c) => c.charCodeAt(0)))
  : WebAssembly.compileStreaming(fetch(new URL('game.wasm', import.meta.url)));
let loadFailed = () => {};
function instantiateWasm(imports, receive) {
  compiled
    .then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
    .catch((error) => loadFailed(error));
  return {};
}

// Key bytes wait here until the game takes them, and presses that type
// nothing (a tap on the screen during a pause or a key wait).
// untimed: the game waits for a key with no deadline (line input, key waits).
// kind: the wait's kind, 'line', 'key' or 'pause', or null while the game runs.
const input = { bytes: [], presses: 0, wake: null, timer: 0, untimed: false, kind: null };
const waitKinds = ['line', 'key', 'pause'];
let waitHeard = () => {};
const setWaitKind = (kind) => {
  if (kind === input.kind) return;
  input.kind = kind;
  waitHeard(kind);
};

function wakeGame() {
  if (!input.wake) return;
  clearTimeout(input.timer);
  const wake = input.wake;
  input.wake = null;
  input.untimed = false;
  setWaitKind(null);
  wake(1);
}

export function typeBytes(bytes) {
  if (bytes.length === 0) return;
  for (const byte of bytes) input.bytes.push(byte);  // a long paste is too big to spread
  wakeGame();
}

// A press that types nothing: it ends a pause or a key wait, and is lost
// anywhere else (a line input, or while the game runs between two waits),
// so that one tap goes on once. Returns whether the game heard it.
export function pressBare() {
  if (!input.wake || (input.kind !== 'key' && input.kind !== 'pause')) return false;
  input.presses += 1;
  wakeGame();
  return true;
}

export const waitingForKey = () => input.untimed;
export const waitKind = () => input.kind;

// The game that plays now. An older one (left for another game, a career
// taken over or loaded) is never resumed: its waits stay pending for good.
let currentGame = 0;
const never = () => new Promise(() => {});

// What the game calls. Deadlines are on performance.now(), in ms. screen
// takes the rows that changed, then the cursor, then the kind of the wait
// that follows (waits), at every wait; career the saved career,
// waited(kind) each change of the game's wait; ended(status) is told the end
// of the game that plays now.
function pageFor(game, { screen, career, waited, ended }) {
  const current = () => game === currentGame;
  return {
    row(row, text, colours) {
      if (current()) screen.row(row, text, colours);
    },
    cursor(row, column, shown, halfBlock) {
      if (current()) screen.cursor(row, column, shown, halfBlock);
    },
    bell: screen.bell,
    waitInput(deadline, kind) {
      if (!current()) return never();
      screen.waits(waitKinds[kind]);
      if (input.bytes.length > 0 || input.presses > 0) return 1;
      waitHeard = waited;
      setWaitKind(waitKinds[kind]);
      return new Promise((resolve) => {
        input.wake = resolve;
        input.untimed = deadline < 0;
        if (deadline >= 0) {
          // Rounded up: a timer that fired before the deadline would cost a
          // second wake-up.
          const delay = Math.max(0, Math.ceil(deadline - performance.now()));
          input.timer = setTimeout(() => {
            input.wake = null;
            setWaitKind(null);
            resolve(0);
          }, delay);
        }
      });
    },
    takeInput(capacity) {
      return Uint8Array.from(input.bytes.splice(0, capacity));
    },
    takePresses() {
      const presses = input.presses;
      input.presses = 0;
      return presses;
    },
    ended(status) {
      if (current()) ended(status);
    },
    savedCareer: () => career.savedCareer(),
    saveCareer: (text) => current() && career.saveCareer(text),
    offerToContinue: () => career.offerToContinue(),
    careerUnread: (message) => career.careerUnread(message),
  };
}

// Starts a new game, with what it talks to (see pageFor); a game playing
// before it is left for good. failed(error) hears a game that cannot load.
export function startGame(parts, failed) {
  currentGame += 1;
  loadFailed = failed;
  clearTimeout(input.timer);
  input.wake = null;
  input.untimed = false;
  input.kind = null;
  input.bytes.length = 0;
  input.presses = 0;
  createGame({
    page: pageFor(currentGame, parts),
    instantiateWasm,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
  });
}

// The game's own strict reader, in a module of its own that never runs the
// game, judges a career file loaded into the page as the terminal program
// judges its career file: first its size, before any of it is read, then
// its bytes, undecoded, so that a byte-order mark or UTF-16 is refused as
// there. Resolves to { text } for a career the game can continue, or to
// { why } in Portuguese.
let checker = null;
export async function checkCareerFile(file) {
  try {
    checker ??= createGame({ noInitialRun: true, instantiateWasm });
    const module = await checker;
    const ask = (bytes, check) => {
      let why = '';
      module.page = { careerToCheck: () => bytes, careerChecked: (message) => { why = message; } };
      check();
      return why;
    };
    const tooLarge = ask(null, () => module._checkCareerFileSize(file.size));
    if (tooLarge) return { why: tooLarge };
    const bytes = new Uint8Array(await file.arrayBuffer());
    const why = ask(bytes, () => module._checkCareer());
    // The reader takes only UTF-8 with no mark, so the text decodes whole.
    return why ? { why } : { text: new TextDecoder().decode(bytes) };
  } catch (error) {
    checker = null;  // a new one for the next file
    return { why: `o arquivo não pôde ser lido: ${error.message ?? error}` };
  }
}
