// The screen on the page: the game's 80x25 cells as lines of real text, one
// span for each run of one colour, that selection, copy and the browser's
// zoom read, and one list of lines for the accessibility tree; the game's
// cursor drawn over it. Whole, the screen is its 25 rows fitted to the box;
// laid out for the hand ("Ampliar"), its text is drawn at least 15 px tall
// in a view as wide as the box, every row that does not fit broken as
// hand_layout.mjs breaks it, the blank rows folded, so that a portrait
// phone shows every word of every screen at once. The game hands it each
// row that changed, the cursor, and then the kind of its wait
// (game_bridge.mjs).
import { drawing, layoutScreen, optionsOf } from './hand_layout.mjs';

export const screenBox = document.getElementById('screen');
const grid = document.getElementById('grid');
grid.setAttribute('role', 'list');
const lines = document.createElement('div');
lines.id = 'lines';
const cursorMark = document.createElement('div');
cursorMark.id = 'cursor';
cursorMark.setAttribute('aria-hidden', 'true');
grid.append(lines, cursorMark);

// The font's cell, in ems: DejaVu Sans Mono's advance and its line's height.
const advance = 1233 / 2048;
const lineHeight = 2384 / 2048;

// The text and colours of each row as the game gave them, and the cursor.
const blankRow = ' '.repeat(80);
const rows = new Array(25).fill(blankRow);
const rowColours = Array.from({ length: 25 }, () => new Uint8Array(80).fill(7));
const cursor = { row: 1, column: 1, shown: false, halfBlock: false };
// The rows written since the last wait, each with whether it holds text
// written anew (not blank).
let written = new Map();

// A row as it is read: its drawing (hand_layout.mjs) blanked, the blanks at
// its ends gone.
export const readable = (text) => text.replace(drawing, (run) => ' '.repeat(run.length)).trim();

// A run of cells of one colour: foreground, background and blink as the
// game's colour byte holds them.
function span(text, colour) {
  const part = document.createElement('span');
  part.className = `f${colour & 15}${colour & 0x70 ? ` b${(colour >> 4) & 7}` : ''}${colour & 128 ? ' blink' : ''}`;
  part.textContent = text;
  return part;
}

// The cells [start, end) of a row as runs of one colour.
function runsOf(text, colours, start, end) {
  const parts = [];
  let from = start;
  for (let x = start + 1; x <= end; ++x) {
    if (x < end && colours[x] === colours[from]) continue;
    parts.push(span(text.slice(from, x), colours[from]));
    from = x;
  }
  return parts;
}

// Laid out for the hand, or whole; the view's width in cells, and the
// cell's size in CSS px.
let hand = false;
let columns = 80;
const cell = { width: 0, height: 0 };
// The screen's box's height, as the last fit found it.
let boxHeight = 0;

// The lines drawn now, by row: [{ element, start, end, from, at, top }]
// (its cells [start, end), the cell `from` at the view's column `at`, its
// top in CSS px); each line's element by its row, cells, place and the
// row's version, which each change of the row's text or colours moves on.
let drawn = new Map();
let built = new Map();
const versions = new Array(25).fill(0);

// One line of the page: the cells [start, end) of a row, the cell `from`
// standing at the view's column `at` (the cells before it, blanks, fall
// left of the view; those after the text, right of it). Its text for the
// accessibility tree stands apart, once for the line, without the drawing
// and without a node for a blank.
function lineOf(row, start, end, from, at) {
  const line = document.createElement('div');
  line.className = 'line';
  line.dataset.row = String(row);
  line.dataset.from = String(start);
  const shift = at - (from - start);
  if (shift !== 0) {
    line.style.marginLeft = `calc(var(--cell-width) * ${shift})`;
    line.style.setProperty('--shift', String(shift));
  }
  const cells = document.createElement('span');
  cells.className = 'cells';
  cells.setAttribute('aria-hidden', 'true');
  cells.append(...runsOf(rows[row - 1], rowColours[row - 1], start, end));
  line.append(cells);
  const said = readable(rows[row - 1].slice(start, end));
  if (said !== '') {
    line.setAttribute('role', 'listitem');
    const text = document.createElement('span');
    text.className = 'said';
    text.textContent = said;
    line.append(text);
  }
  return line;
}

// Draws the whole screen, laid out for the view as it is now.
function render() {
  const shown = hand ? layoutScreen(rows, columns, cursor.shown ? cursor : null)
    : rows.map((text, i) => ({ row: i + 1, from: 0, to: 80, at: 0 }));
  // Each row's cells are shared out among its lines, in the order of their
  // text, so that every cell stands in one line: the blanks before a line's
  // text go with it, those after the last with the last.
  const startOf = new Map();
  const byRow = new Map();
  for (const line of shown) {
    if (line.gap) continue;
    if (!byRow.has(line.row)) byRow.set(line.row, []);
    byRow.get(line.row).push(line);
  }
  for (const list of byRow.values()) {
    const sorted = [...list].sort((a, b) => a.from - b.from);
    sorted.forEach((line, i) => startOf.set(line, [i === 0 ? 0 : line.from, i + 1 < sorted.length ? sorted[i + 1].from : 80]));
  }
  // A line whose row and place are as before keeps its element, so that an
  // echo redraws only the row typed in.
  const elements = [];
  const kept = new Map();
  const lineFor = (row, start, end, from, at, kind = '') => {
    const key = `${row} ${start} ${end} ${at - (from - start)} ${kind} ${versions[row - 1]}`;
    let element = built.get(key);
    if (!element) {
      element = lineOf(row, start, end, from, at);
      if (kind) element.classList.add(kind);
    }
    kept.set(key, element);
    return element;
  };
  // Where each line stands, reckoned rather than read back from the page,
  // so that drawing forces no layout: a line of text is a cell tall, a gap
  // a quarter of one (none on a screen taller than the box), a blank row
  // of the whole screen a cell, of the hand's nothing.
  const textLines = shown.filter((line) => !line.gap).length;
  let gaps = 0;
  for (const line of shown) if (line.gap) gaps += 1;
  const tight = hand && (textLines + gaps * 0.25) * cell.height > boxHeight + 0.5;
  let top = 0;
  drawn = new Map();
  const placed = new Set();
  for (const line of shown) {
    if (line.gap) {
      for (let row = line.row; row <= 25 && !byRow.has(row); ++row) {
        elements.push(lineFor(row, 0, 80, 0, 0, row === line.row ? 'gap' : 'blank'));
        placed.add(row);
      }
      top += hand ? (tight ? 0 : cell.height * 0.25) : 0;
      continue;
    }
    const [start, end] = startOf.get(line);
    const element = lineFor(line.row, start, end, line.from, line.at);
    elements.push(element);
    if (!drawn.has(line.row)) drawn.set(line.row, []);
    drawn.get(line.row).push({ element, start, end, from: line.from, at: line.at, top });
    placed.add(line.row);
    top += cell.height;
  }
  for (let row = 1; row <= 25; ++row) if (!placed.has(row)) elements.push(lineFor(row, 0, 80, 0, 0, 'blank'));
  built = kept;
  elements.forEach((element, i) => {
    if (lines.children[i] !== element) lines.insertBefore(element, lines.children[i] ?? null);
  });
  while (lines.children.length > elements.length) lines.lastElementChild.remove();
  // A screen taller than the box folds its blank rows away altogether.
  grid.classList.toggle('tight', tight);
  placeCursor();
}

// The cursor's mark, and the keyboard's field with it, at the cursor's
// cell wherever its line stands; past the last column while the row is
// full, as a terminal shows it.
function placeCursor() {
  cursorMark.className = cursor.halfBlock ? 'half' : '';
  cursorMark.hidden = !cursor.shown;
  const x = Math.min(cursor.column, 80) - 1;
  const list = drawn.get(cursor.row) ?? [];
  const line = list.find(({ start, end }) => x >= start && x < end) ?? list[list.length - 1];
  const left = line ? line.at + x - line.from : x;
  const top = hand ? (line ? line.top : 0) : (cursor.row - 1) * cell.height;
  screenBox.style.setProperty('--cursor-left', `${left * cell.width}px`);
  screenBox.style.setProperty('--cursor-top', `${top}px`);
}

// Row 1 to 25: its 80 cells' text, and a colour byte for each cell.
export function drawRow(row, text, colours) {
  const anew = [...text].some((c, x) => c !== ' ' && (c !== rows[row - 1][x] || colours[x] !== rowColours[row - 1][x]));
  written.set(row, (written.get(row) ?? false) || anew);
  if (text !== rows[row - 1] || colours.some((colour, x) => colour !== rowColours[row - 1][x])) versions[row - 1] += 1;
  rows[row - 1] = text;
  rowColours[row - 1] = colours;
}

// The update ends with the cursor: the screen is drawn.
export function drawCursor(row, column, shown, halfBlock) {
  Object.assign(cursor, { row, column, shown, halfBlock });
  render();
}

// The options each row offers, read once for each question the game asks
// (placeView), and whether a tap has answered it yet.
let offered = new Map();
let answered = true;
// The row and text of the last question asked.
let asked = null;

// The game waits, of kind 'line', 'key' or 'pause', or has ended (null).
// The view, where the screen is taller than it, is scrolled to the cursor's
// line at a line input (the question, above it, as far as it goes), else to
// the text just written; and at a line input the options are read.
export function placeView(kind) {
  const latest = written;
  written = new Map();
  if (kind === 'line') {
    // A question further down the same screen as the last one (its row
    // still shows that prompt, answered) offers the options under that
    // one: the tyres' under "Quantas ? 2", not the stops' above it.
    const after = asked && cursor.row > asked.row && rows[asked.row - 1].startsWith(asked.prompt) ? asked.row : 0;
    offered = new Map(rows.map((text, i) => [i + 1, optionsOf(text)])
      .filter(([row, options]) => options.length > 0 && row > after && row <= cursor.row));
    asked = { row: cursor.row, prompt: rows[cursor.row - 1].trimEnd() };
    answered = false;
  } else {
    offered = new Map();
  }
  if (!hand) return;
  const box = screenBox;
  let target = null;
  if (kind === 'line' || kind === null) {
    target = drawn.get(cursor.row)?.at(-1)?.element;
  } else {
    const rowsWritten = [...latest].filter(([, anew]) => anew).map(([row]) => row);
    if (rowsWritten.length === 0) return;
    target = drawn.get(Math.max(...rowsWritten))?.at(-1)?.element;
  }
  if (lines.offsetHeight <= box.clientHeight) {
    box.scrollTop = 0;
  } else if (target) {
    const bottom = target.offsetTop + target.offsetHeight;
    if (bottom > box.scrollTop + box.clientHeight) box.scrollTop = bottom - box.clientHeight;
    else if (target.offsetTop < box.scrollTop) box.scrollTop = target.offsetTop;
  }
}

// Whether the question asked now offers numbered options.
export const offersOptions = () => offered.size > 0;

// The option a tap at the point (client px) answers, once for each
// question: its number, or null where the point is on no option's text.
export function optionAt(x, y) {
  if (answered || offered.size === 0) return null;
  const element = document.elementFromPoint(x, y)?.closest?.('#lines .line');
  if (!element) return null;
  const row = Number(element.dataset.row);
  const box = element.getBoundingClientRect();
  const at = Number(element.dataset.from) + Math.floor((x - box.left) / cell.width);
  const option = (offered.get(row) ?? []).find(({ from, to }) => at >= from && at < to);
  if (!option) return null;
  answered = true;
  return option.number;
}

// A whole screen at once: its 25 rows as [text, colours], and its cursor
// { row, column, shown }; the view placed as for a line input where the
// cursor shows, else as for a key wait.
export function drawScreen(screen, { row, column, shown }) {
  screen.forEach(([text, colours], i) => drawRow(i + 1, text, colours));
  drawCursor(row, column, shown, false);
  placeView(shown ? 'line' : 'key');
}

export function resetScreen() {
  for (let row = 1; row <= 25; ++row) drawRow(row, blankRow, new Uint8Array(80).fill(7));
  drawCursor(1, 1, false, false);
}

export const screenText = () => rows.join('\n');
export const cursorAt = () => ({ row: cursor.row, col: cursor.column });
export const isCursorShown = () => cursor.shown;

// The cell's height at the font size whose advance is the cell's width, to
// the nearest device pixel.
const heightOf = (width) => {
  const dpr = window.devicePixelRatio || 1;
  return Math.round((width / advance) * lineHeight * dpr) / dpr;
};

// The cell's width that fits the whole screen in the box: whole device
// pixels where that loses little of the room, so that the cells' edges
// stay sharp, and the most that fits 25 rows in the box's height.
function fittingCell(width, height) {
  const dpr = window.devicePixelRatio || 1;
  const widest = (width * dpr) / 80;
  const start = Math.floor(widest) >= widest * 0.95 ? Math.floor(widest) : widest;
  for (let cell = start; cell >= 1; cell = Math.ceil(cell) - 1) {
    if (heightOf(cell / dpr) * 25 <= height) return cell / dpr;
  }
  return 1;
}

// For the hand: text 16 px tall where the box then holds 45 cells or more,
// else 15 px, the least that reads well on a phone held upright; the view
// is as many cells wide as the box holds, up to the screen's 80.
const handHeights = [16, 15];
const handWidest = 45;

export function fit() {
  let width;
  let height;
  if (hand) {
    const room = screenBox.clientWidth;
    height = handHeights.find((h) => room / ((h / lineHeight) * advance) >= handWidest) ?? handHeights.at(-1);
    width = (height / lineHeight) * advance;
    columns = Math.min(80, Math.floor(room / width + 1e-6));
  } else {
    width = fittingCell(screenBox.clientWidth, screenBox.clientHeight);
    height = heightOf(width);
    columns = 80;
  }
  cell.width = width;
  cell.height = height;
  boxHeight = screenBox.clientHeight;
  // On the screen's box, which holds all that uses them: set on the page's
  // root, they would restyle the whole page.
  const box = screenBox.style;
  box.setProperty('--cell-width', `${width}px`);
  box.setProperty('--cell-height', `${height}px`);
  box.setProperty('--columns', String(columns));
  grid.style.fontSize = `${(width / advance) * (1 + 1e-5)}px`;
  grid.dataset.fitted = '';
  render();
}

export function setMagnified(on) {
  hand = on;
  document.documentElement.dataset.magnified = String(on);
  fit();
}

export function openScreen() {
  fit();
  new ResizeObserver(fit).observe(screenBox);
}
