// The bridge to the game: the one place that runs the game's module. It
// creates a game from the game's code (game_code.mjs brings it) and hands
// it Module.page, the object that src/console/web/web_terminal.cc and
// src/app/web/web_main.cc call for output, input, the end and the saved
// career. Nothing here runs while the game waits: a wait is one pending
// promise, settled by a key or by one browser timer for its deadline.

// The game's code comes while the page already shows its first screen
// (game_code.mjs asks for it), and the game compiles once, and stays
// compiled, so that playing again starts at once.
import { inlinedGame, loadGame } from './game_code.mjs';

export { inlinedGame };
// Settles once the game's code has come and compiled (or failed to).
export const gameLoaded = () => {
  const { gameModule, compiled } = loadGame();
  return Promise.allSettled([gameModule, compiled]);
};
const createGame = (settings) => loadGame().gameModule.then(({ default: create }) => create(settings));
let loadFailed = () => {};
function instantiateWasm(imports, receive) {
  loadGame().compiled
    .then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
    .catch((error) => loadFailed(error));
  return {};
}

// Key bytes wait here until the game takes them.
// untimed: the game waits for a key with no deadline (line input, key waits).
// kind: the wait's kind, 'line', 'key' or 'pause', or null while the game runs.
const input = { bytes: [], wake: null, timer: 0, untimed: false, kind: null };
const waitKinds = ['line', 'key', 'pause'];
let waitHeard = () => {};
const setWaitKind = (kind) => {
  if (kind === input.kind) return;
  input.kind = kind;
  waitHeard(kind);
};

// Wakes the waiting game: with 1 for key bytes, 2 for a press that typed
// nothing.
function wakeGame(woke) {
  if (!input.wake) return;
  clearTimeout(input.timer);
  const wake = input.wake;
  input.wake = null;
  input.untimed = false;
  setWaitKind(null);
  wake(woke);
}

export function typeBytes(bytes) {
  if (bytes.length === 0) return;
  for (const byte of bytes) input.bytes.push(byte);  // a long paste is too big to spread
  wakeGame(1);
}

// A press that types nothing (a tap on the screen): it ends a pause or a
// key wait, and is lost anywhere else (a line input, or while the game runs
// between two waits), so that one tap goes on once. Returns whether the
// game heard it.
export function pressBare() {
  if (!input.wake || (input.kind !== 'key' && input.kind !== 'pause')) return false;
  wakeGame(2);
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
// of the game that plays now. shownSince() tells, where the game's first
// screen is one the page drew before the game's code came, when the player
// first saw it (on performance.now()), else null: the game's first pause
// then counts from that moment, and where it has run its time already a
// press that types nothing ends it (waitInput resolves to 2), as the game
// counts its pauses on its own clock from where it starts them.
function pageFor(game, { screen, career, waited, ended, shownSince = () => null }) {
  const current = () => game === currentGame;
  let firstWait = true;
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
      if (input.bytes.length > 0) return 1;
      let timedOut = 0;
      const since = firstWait && waitKinds[kind] === 'pause' && deadline >= 0 ? shownSince() : null;
      firstWait = false;
      if (since !== null) {
        deadline = since + (deadline - performance.now());
        if (deadline <= performance.now()) return 2;
        timedOut = 2;
      }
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
            resolve(timedOut);
          }, delay);
        }
      });
    },
    takeInput(capacity) {
      return Uint8Array.from(input.bytes.splice(0, capacity));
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
// Keys typed before the first game starts (while its code is still coming)
// are its first keys, in their order; those left by an earlier game go.
export function startGame(parts, failed) {
  if (currentGame > 0) input.bytes.length = 0;
  currentGame += 1;
  const game = currentGame;
  loadFailed = failed;
  clearTimeout(input.timer);
  input.wake = null;
  input.untimed = false;
  input.kind = null;
  createGame({
    page: pageFor(game, parts),
    instantiateWasm,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
  }).catch((error) => game === currentGame && failed(error));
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
