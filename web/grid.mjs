// The screen on the page: the terminal widget that shows the game's 80x25
// cells, fitted to its box as large as it goes, and what the tests read of
// it (the rows as text, whether the game shows its cursor).
import { Terminal } from './xterm.mjs';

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

export const screenBox = document.getElementById('screen');

export const term = new Terminal({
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

// What the widget's keyboard types goes to onKeys as text.
export function onTyped(onKeys) {
  term.onData(onKeys);
}

// What the page's own buttons and field type goes through the widget as its
// user's input, so that the widget draws the game's echo at once: by itself
// it leaves a write for a timer, which a browser runs only after the next
// frame when the input was a tap.
export function typeText(text) {
  if (text !== '') term.input(text, true);
}

// The game's bytes for the screen; parsed() runs once the widget has taken them.
export function writeScreen(bytes, parsed) {
  term.write(bytes, parsed);
}

export function resetScreen() {
  term.reset();
  cursorShown = false;
}

export const focusScreen = () => term.focus();
export const isCursorShown = () => cursorShown;
export const setScreenReaderMode = (on) => { term.options.screenReaderMode = on; };

export function screenText() {
  const buffer = term.buffer.active;
  const rows = [];
  for (let y = 0; y < term.rows; ++y) rows.push(buffer.getLine(buffer.viewportY + y).translateToString(false));
  return rows.join('\n');
}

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
export async function openScreen() {
  await document.fonts.load(`18px "Kartovenza Mono"`);
  fit();
  term.open(document.getElementById('terminal'));
  new ResizeObserver(fit).observe(screenBox);
}
