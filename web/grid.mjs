// The screen on the page: the game's 80x25 cells as a grid of rows of real
// text, one span for each run of one colour, that selection, copy, the
// browser's zoom and the accessibility tree all read; the game's cursor
// drawn over it; the grid fitted to its box, whole, or magnified so that
// the cursor's row is drawn large enough to read, following the cursor.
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
  grid.children[row - 1].replaceChildren(...runsOf(text, colours));
}

export function drawCursor(row, column, shown, halfBlock) {
  Object.assign(cursor, { row, column, shown, halfBlock });
  cursorMark.className = halfBlock ? 'half' : '';
  cursorMark.hidden = !shown;
  // Past the last column while the row is full, as a terminal shows it.
  cursorMark.style.left = `calc(var(--cell-width) * ${Math.min(column, 80) - 1})`;
  cursorMark.style.top = `calc(var(--cell-height) * ${row - 1})`;
  followCursor();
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
  followCursor();
}

// In the magnified view the box scrolls to keep the cursor's cell in view,
// with what stands left of it (the prompt) as far as the box allows; a drag
// pans it, until the cursor leaves the view.
function followCursor() {
  if (!magnified) return;
  const { width, height } = cell;
  const x = (Math.min(cursor.column, 80) - 1) * width;
  const y = (cursor.row - 1) * height;
  const box = screenBox;
  if (x < box.scrollLeft || x + width > box.scrollLeft + box.clientWidth) {
    box.scrollLeft = Math.max(0, x + width - box.clientWidth * 0.8);
  }
  if (y < box.scrollTop || y + height > box.scrollTop + box.clientHeight) {
    box.scrollTop = Math.max(0, y + height - box.clientHeight * 0.75);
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
