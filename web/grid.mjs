// The screen on the page: the game's 80x25 cells as a grid of rows of real
// text, one span for each run of one colour, that selection, copy, the
// browser's zoom and the accessibility tree all read; the game's cursor
// drawn over it; the grid fitted to its box, whole, or magnified so that
// what the player reads is drawn large enough: at a line input the cursor's
// row with the prompt it answers, else the text the game has just shown.
// The game hands it each row that changed, the cursor, and then the kind of
// its wait (game_bridge.mjs).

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
// The rows changed since the cursor was last drawn, and for each the
// extent, in cells (0-based, first to last), of the text written in it
// anew; the same of the latest update, once the cursor ends it.
let changedRows = new Map();
let update = { rows: changedRows, anew: true };
// What the magnified view was last placed on: 'cursor', with the cursor's
// row then, or 'text', with the update's rows.
const placed = { on: 'cursor', row: 0, rows: new Map() };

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

// The cells written anew in a row: those whose text or colour changed and
// that are not blank now, first to last; null where none is (the row was
// cleared).
function writtenAnew(before, beforeColours, text, colours) {
  let first = -1;
  let last = -1;
  for (let x = 0; x < 80; ++x) {
    if (text[x] === ' ' || (text[x] === before[x] && colours[x] === beforeColours[x])) continue;
    if (first < 0) first = x;
    last = x;
  }
  return first < 0 ? null : { first, last };
}

// Row 1 to 25: its 80 cells' text, and a colour byte for each cell.
export function drawRow(row, text, colours) {
  const written = writtenAnew(rows[row - 1], rowColours[row - 1], text, colours);
  const earlier = changedRows.get(row);
  changedRows.set(row, earlier && written
    ? { first: Math.min(earlier.first, written.first), last: Math.max(earlier.last, written.last) }
    : earlier ?? written);
  rows[row - 1] = text;
  rowColours[row - 1] = colours;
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
  // The update ends; the view is placed once the game says how it waits.
  // At a line input: anew at a new prompt, or a new screen around the same
  // one; while only the cursor's row changes (the player types), it follows.
  const anew = row !== placed.row || [...changedRows.keys()].some((changed) => changed !== row);
  update = { rows: changedRows, anew };
  changedRows = new Map();
}

// The game waits, of kind 'line', 'key' or 'pause', or has ended (null):
// the magnified view is placed for the latest update. Where the game asks
// for a line, or has ended, on the cursor; where it is not asking (a key
// wait, a pause that shows results one by one), on the text just written,
// and only where some was: an update that writes nothing leaves the view,
// and a drag that panned it, as they are.
export function placeView(kind) {
  const latest = update;
  update = { rows: new Map(), anew: false };
  if (kind === 'key' || kind === 'pause') {
    const written = new Map([...latest.rows].filter(([, extent]) => extent !== null));
    if (written.size === 0) return;
    const anew = placed.on !== 'text';
    Object.assign(placed, { on: 'text', rows: written });
    followText(written, anew);
  } else {
    const anew = latest.anew || placed.on !== 'cursor';
    placed.on = 'cursor';
    followCursor(anew);
  }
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
  if (placed.on === 'text') followText(placed.rows, true);
  else followCursor(true);
}

// Whether the span from start to end (CSS px) lies within the box's view
// from scrolled over room, give or take half a pixel of rounding.
const inView = (start, end, scrolled, room) => start >= scrolled - 0.5 && end <= scrolled + room + 0.5;

// Where the magnified view starts, in cells, to show the cursor's cell with
// its prompt: the row's text from its first written cell up to the cursor,
// a cell before it, where that fits in `room` cells, and of those starts the
// one that shows the most of the text in the rows in view (`shown`: how many
// written cells each column holds there), the latest on a tie, so that the
// question and the rest of the screen come with it; else the cursor and the
// next cell at the view's right edge, with as much as fits left of it from
// a word's start (a blank within a quarter of the view).
function promptStart(text, column, room, shown) {
  const first = text.slice(0, column).search(/[^ ]/);
  let start;
  if (first >= 0 && column + 1 - first <= room) {
    const width = Math.floor(room);
    const seen = (from) => shown.slice(from, from + width).reduce((sum, count) => sum + count, 0);
    const latest = Math.max(first - 1, column + 1 - room);
    start = latest;
    for (let from = latest - 1; from >= Math.max(0, Math.ceil(column + 1 - room)); --from) {
      if (seen(from) > seen(start)) start = from;
    }
  } else {
    start = column + 2 - room;
    const blank = text.indexOf(' ', Math.ceil(start));
    if (blank >= 0 && blank < column && blank - start <= room / 4) start = blank;
  }
  return Math.max(0, Math.min(start, column));
}

// How many written cells each column holds in the rows from top to bottom.
function writtenPerColumn(top, bottom) {
  const counts = new Array(80).fill(0);
  for (let row = Math.max(0, top); row <= Math.min(24, bottom); ++row) {
    for (let column = 0; column < 80; ++column) if (rows[row][column] !== ' ') ++counts[column];
  }
  return counts;
}

// In the magnified view the box scrolls to show the cursor's cell: placed
// anew at a new prompt, a new screen or a new size of the box, with the
// prompt left of it and the rows above it (the question) as far as the box
// allows; else only when the cursor would leave the view, so that the view
// stays still while the player types, and a drag that pans it holds until
// the cursor moves to another row or out of the view.
function followCursor(anew) {
  if (!magnified) return;
  placed.row = cursor.row;
  const { width, height } = cell;
  const column = Math.min(cursor.column, 80) - 1;
  const row = cursor.row - 1;
  const box = screenBox;
  // The cursor's row with the one under it at the view's foot.
  if (anew || !inView(row * height, (row + 1) * height, box.scrollTop, box.clientHeight)) {
    box.scrollTop = Math.max(0, Math.min(row, row + 2 - box.clientHeight / height)) * height;
  }
  if (anew || !inView(column * width, (column + 1) * width, box.scrollLeft, box.clientWidth)) {
    const top = Math.ceil(box.scrollTop / height - 0.01);
    const bottom = Math.floor((box.scrollTop + box.clientHeight) / height + 0.01) - 1;
    box.scrollLeft = promptStart(rows[row], column, box.clientWidth / width, writtenPerColumn(top, bottom)) * width;
  }
}

// Where the magnified view starts, in cells, to show text written anew in
// rows of the screen: the rows' whole text, from its first written cell
// (a cell before it where that fits too), where it fits in `room` cells;
// else the text written anew, likewise, or from its first cell where it is
// wider than the view. `extent` is the written anew's, `whole` the rows'.
function textStart(extent, whole, room) {
  for (const { first, last } of [whole, extent]) {
    if (last + 2 - first <= room) return Math.max(0, first - 1);
    if (last + 1 - first <= room) return first;
  }
  return extent.first;
}

// In the magnified view the box scrolls to show the text just written,
// where the game is not asking: its rows, with the rows above them as far
// as the box allows, and as much of its rows' text as fits. Placed anew
// after a prompt or for a new size of the box; else it holds while the new
// text is in view (with the row above it), so that a pause showing lines
// one by one moves the view only when a line would be cut.
function followText(written, anew) {
  if (!magnified) return;
  const { width, height } = cell;
  const box = screenBox;
  const extent = { first: 80, last: -1 };
  const whole = { first: 80, last: -1 };
  let top = 25;
  let bottom = -1;
  for (const [row, { first, last }] of written) {
    extent.first = Math.min(extent.first, first);
    extent.last = Math.max(extent.last, last);
    const text = rows[row - 1];
    whole.first = Math.min(whole.first, text.search(/[^ ]/));
    whole.last = Math.max(whole.last, text.trimEnd().length - 1);
    top = Math.min(top, row - 1);
    bottom = Math.max(bottom, row - 1);
  }
  if (anew || !inView(extent.first * width, (extent.last + 1) * width, box.scrollLeft, box.clientWidth)) {
    box.scrollLeft = textStart(extent, whole, box.clientWidth / width) * width;
  }
  // The last row written at the view's foot, the first in view.
  if (anew || !inView(Math.max(0, top - 1) * height, (bottom + 1) * height, box.scrollTop, box.clientHeight)) {
    box.scrollTop = Math.max(0, Math.min(top, bottom + 1 - box.clientHeight / height)) * height;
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
