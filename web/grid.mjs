// The screen on the page: the game's 80x25 cells as a grid of rows of real
// text, one span for each run of one colour, that selection, copy, the
// browser's zoom and the accessibility tree all read; the game's cursor
// drawn over it; the grid fitted to its box, whole, or magnified so that
// the cursor's row is drawn large enough to read, with the prompt it
// answers in view.
// The game hands it each row that changed and the cursor (game_bridge.mjs).

export const screenBox = document.getElementById('screen');
const grid = document.getElementById('grid');
const cursorMark = document.createElement('div');
cursorMark.id = 'cursor';
cursorMark.setAttribute('aria-hidden', 'true');

// The font's cell, in ems: DejaVu Sans Mono's advance and its line's height.
const advance = 1233 / 2048;
const lineHeight = 2384 / 2048;
// The magnified view's cell height, in CSS px.
const magnifiedCell = 16;

// The text and colours of each row as the game gave them, and the cursor.
const rows = [];
const rowColours = [];
for (let row = 0; row < 25; ++row) {
  const line = document.createElement('div');
  line.className = 'row';
  line.textContent = ' '.repeat(80);
  grid.append(line);
  rows.push(' '.repeat(80));
  rowColours.push(new Uint8Array(80).fill(7));
}
grid.append(cursorMark);
const cursor = { row: 1, column: 1, shown: false, halfBlock: false };
// The rows changed since the cursor was last drawn, and the cursor's row
// when the magnified view was last placed around it.
const changedRows = new Set();
let placedRow = 0;

// The game's drawing characters: the logo's and the frames' "@", and the
// box and block glyphs; a run of them is hidden from the accessibility tree.
export const drawing = /[@\u2500-\u25ff]+/g;

// A run of cells of one colour: foreground, background and blink as the
// game's colour byte holds them.
function span(text, colour) {
  const part = document.createElement('span');
  part.className = `f${colour & 15}${colour & 0x70 ? ` b${(colour >> 4) & 7}` : ''}${colour & 128 ? ' blink' : ''}`;
  part.textContent = text;
  return part;
}

function runsOf(text, colours) {
  const cells = [...text];
  const parts = [];
  let start = 0;
  for (let x = 1; x <= 80; ++x) {
    if (x < 80 && colours[x] === colours[start]) continue;
    const run = cells.slice(start, x).join('');
    // Drawing apart from words, so that it can be left out of what is read.
    for (const piece of run.split(/([@\u2500-\u25ff]+)/)) {
      if (piece === '') continue;
      const part = span(piece, colours[start]);
      if (/^[@\u2500-\u25ff]+$/.test(piece)) part.setAttribute('aria-hidden', 'true');
      parts.push(part);
    }
    start = x;
  }
  return parts;
}

// Row 1 to 25: its 80 cells' text, and a colour byte for each cell.
export function drawRow(row, text, colours) {
  rows[row - 1] = text;
  rowColours[row - 1] = colours;
  changedRows.add(row);
  grid.children[row - 1].replaceChildren(...runsOf(text, colours));
}

export function drawCursor(row, column, shown, halfBlock) {
  Object.assign(cursor, { row, column, shown, halfBlock });
  cursorMark.className = halfBlock ? 'half' : '';
  cursorMark.hidden = !shown;
  // Past the last column while the row is full, as a terminal shows it. The
  // keyboard's field stands there too (index.html), so that the browser,
  // bringing the field's caret into view as it takes a key, keeps the
  // cursor's cell in view rather than scrolling to the screen's corner.
  screenBox.style.setProperty('--cursor-column', String(Math.min(column, 80) - 1));
  screenBox.style.setProperty('--cursor-row', String(row - 1));
  // A new prompt, or a new screen around the same one: the view is placed
  // anew; while only the cursor's row changes (the player types), it follows.
  const anew = row !== placedRow || [...changedRows].some((changed) => changed !== row);
  changedRows.clear();
  followCursor(anew);
}

export function resetScreen() {
  for (let row = 1; row <= 25; ++row) drawRow(row, ' '.repeat(80), new Uint8Array(80).fill(7));
  drawCursor(1, 1, false, false);
}

export const screenText = () => rows.join('\n');
export const cursorAt = () => ({ row: cursor.row, col: cursor.column });
export const isCursorShown = () => cursor.shown;

// The magnified view: on, off, or null for the default, which magnifies
// where the whole screen would be drawn too small to read.
let magnified = false;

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

// The magnified cell: whole device pixels, at least magnifiedCell tall.
function magnifiedWidth() {
  const dpr = window.devicePixelRatio || 1;
  return Math.ceil((magnifiedCell / lineHeight) * advance * dpr) / dpr;
}

// The cell's size now, in CSS px.
const cell = { width: 0, height: 0 };
export const cellSize = () => ({ ...cell });

export function fit() {
  const width = magnified ? magnifiedWidth() : fittingCell(screenBox.clientWidth, screenBox.clientHeight);
  const height = heightOf(width);
  cell.width = width;
  cell.height = height;
  const root = document.documentElement.style;
  root.setProperty('--cell-width', `${width}px`);
  root.setProperty('--cell-height', `${height}px`);
  grid.style.fontSize = `${(width / advance) * (1 + 1e-5)}px`;
  grid.dataset.fitted = '';
  followCursor(true);
}

// Where the magnified view starts, in cells, to show the cursor's cell with
// its prompt: the row's text from its first written cell up to the cursor,
// a cell before it, where that fits in `room` cells; else the cursor and
// the next cell at the view's right edge, with as much as fits left of it
// from a word's start (a blank within a quarter of the view).
function promptStart(text, column, room) {
  const first = text.slice(0, column).search(/[^ ]/);
  let start;
  if (first >= 0 && column + 1 - first <= room) {
    start = Math.max(first - 1, column + 1 - room);
  } else {
    start = column + 2 - room;
    const blank = text.indexOf(' ', Math.ceil(start));
    if (blank >= 0 && blank < column && blank - start <= room / 4) start = blank;
  }
  return Math.max(0, Math.min(start, column));
}

// In the magnified view the box scrolls to show the cursor's cell: placed
// anew at a new prompt, a new screen or a new size of the box, with the
// prompt left of it and the rows above it (the question) as far as the box
// allows; else only when the cursor would leave the view, so that the view
// stays still while the player types, and a drag that pans it holds until
// the cursor moves to another row or out of the view.
function followCursor(anew) {
  if (!magnified) return;
  placedRow = cursor.row;
  const { width, height } = cell;
  const column = Math.min(cursor.column, 80) - 1;
  const row = cursor.row - 1;
  const box = screenBox;
  const outside = (start, size, scrolled, room) => start < scrolled - 0.5 || start + size > scrolled + room + 0.5;
  if (anew || outside(column * width, width, box.scrollLeft, box.clientWidth)) {
    box.scrollLeft = promptStart(rows[row], column, box.clientWidth / width) * width;
  }
  // The cursor's row with the one under it at the view's foot.
  if (anew || outside(row * height, height, box.scrollTop, box.clientHeight)) {
    box.scrollTop = Math.max(0, Math.min(row, row + 2 - box.clientHeight / height)) * height;
  }
}

export function setMagnified(on) {
  magnified = on;
  document.documentElement.dataset.magnified = String(on);
  fit();
}

export function openScreen() {
  fit();
  new ResizeObserver(fit).observe(screenBox);
}
