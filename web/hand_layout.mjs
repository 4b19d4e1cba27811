// The screen laid out for a hand: each of the 80-cell rows in a view only
// `columns` cells wide, with no cell of text out of it. A row that fits
// keeps its text as it stands, its indent scaled to the view's width (so
// that what is centred or set in stays so, and rows of one indent stay
// aligned); a wider row breaks where a reader would break it: between the
// columns of a table (two blanks or more), before an option, or else at a
// blank, and goes on under its first line's start. Pure: no page in here,
// so that it can be tried without one.

// The game's drawing characters: the logo's and the frames' "@", and the
// box and block glyphs. A row of drawing alone (a logo's) moves whole and is
// never broken; what is read of the screen leaves the drawing out (grid.mjs).
export const drawing = /[@\u2500-\u25ff]+/g;
export const drawingAlone = (text) => /^ *$/.test(text.replace(drawing, ''));

// An option the screen offers: "(1) - CORRIDA", "(13)-Nitrony", "(6)- Normal
// Nitrony (100.000)", or a number that starts its row's text, as in
// "100 - VOLTAR TELA ANTERIOR". It runs to the next option, to a column's
// gap, to " ou " or " , " or " / " between two options, or to its row's end.
const optionStart = /\((\d+)\) ?-|^ *(\d+) - /g;
const optionEnd = / {2,}| (?:ou|,|\/) (?=\(\d+\))/g;

// The options of one row: { number, from, to } with the cells [from, to)
// of its text, its price included.
export function optionsOf(text) {
  const starts = [...text.matchAll(optionStart)].map((match) => ({
    number: Number(match[1] ?? match[2]),
    from: match.index + (match[1] === undefined ? match[0].search(/\d/) : 0),
  }));
  return starts.map(({ number, from }, i) => {
    const next = i + 1 < starts.length ? starts[i + 1].from : text.length;
    optionEnd.lastIndex = from;
    const stop = optionEnd.exec(text);
    const to = Math.min(next, stop ? stop.index : text.length);
    return { number, from, to: from + text.slice(from, to).trimEnd().length };
  });
}

// Where a row's text may break, as [cell where the next line starts,
// preference]: 2 before an option or a table's column, 1 at any blank.
function breaksOf(text, end) {
  const breaks = [];
  const options = new Set(optionsOf(text).map(({ from }) => from));
  for (let x = 1; x < end; ++x) {
    if (text[x] === ' ' || text[x - 1] !== ' ') continue;
    const gap = text[x - 2] === ' ';
    breaks.push([x, gap || options.has(x) ? 2 : 1]);
  }
  return breaks;
}

// A column of the screen, scaled to the view's width.
const scaledColumn = (column, columns) => Math.floor(column * columns / 80);

// A row's lines: each { from, to, at }, the cells [from, to) of its text and
// the view's column where `from` stands; no line for a blank row. keep: a
// cell that must be in view though blank (the cursor's), or -1. Every
// character of the screen's code page is one UTF-16 unit: a cell.
export function layoutRow(cells, columns, keep = -1) {
  let end = cells.length;
  while (end > 0 && cells[end - 1] === ' ') --end;
  if (keep >= end) end = keep + 1;
  const indent = cells.search(/[^ ]/);
  if (end === 0 || indent < 0 && keep < 0) return [];
  const first = indent < 0 || indent > keep && keep >= 0 ? keep : indent;
  // Scaled, or further left where that keeps the row on one line.
  const at = end - first <= columns ? Math.min(scaledColumn(first, columns), columns - (end - first))
    : scaledColumn(first, columns);
  const lines = [];
  const breaks = breaksOf(cells, end);
  let from = first;
  let place = at;
  while (from < end) {
    const room = columns - place;
    if (end - from <= room) {
      lines.push({ from, to: end, at: place });
      break;
    }
    // The latest break that fits; the latest before a table's column or an
    // option rather, where it fills half the line.
    let latest = null;
    let preferred = null;
    for (const [x, preference] of breaks) {
      if (x <= from) continue;
      let textEnd = x;
      while (textEnd > from && cells[textEnd - 1] === ' ') --textEnd;
      if (textEnd - from > room) break;
      latest = { x, textEnd };
      if (preference === 2) preferred = latest;
    }
    const best = preferred && (preferred.textEnd - from) * 2 >= room ? preferred : latest;
    const to = best ? best.textEnd : from + room;
    lines.push({ from, to, at: place });
    from = best ? best.x : to;
    place = at;
  }
  return lines;
}

// Where a block of rows holds two tables side by side (the main menu's box
// and its figures, the six places, the standings) and a row of them is
// wider than the view: the cell where the right-hand table starts, so that
// the left one is shown first and the right one under it, each in its
// rows' order, as a phone's reader reads them. A column qualifies where no
// row of the block has text in the two cells before it, and some row of
// the block has text right after them; the leftmost such column is taken
// whose both sides fit.
// Where every row fits at its scaled indent, the rows stand as they are,
// and their columns stay aligned: -1.
function tablesSplit(block, columns) {
  const fits = (text) => {
    const indent = text.search(/[^ ]/);
    return scaledColumn(indent, columns) + text.trimEnd().length - indent <= columns;
  };
  if (block.every(fits)) return -1;
  const startOf = (parts) => Math.min(...parts.filter((part) => part.trim() !== '').map((part) => part.search(/[^ ]/)));
  const widthOf = (parts) => Math.max(...parts.map((part) => part.trimEnd().length)) - startOf(parts);
  for (let split = 3; split < 80; ++split) {
    if (!block.some((text) => text[split] !== ' ' && text[split] !== undefined)) continue;
    if (block.some((text) => text[split - 1] !== ' ' || text[split - 2] !== ' ')) continue;
    const left = block.map((text) => text.slice(0, split));
    if (left.every((part) => part.trim() === '')) continue;
    if (widthOf(left) <= columns && widthOf(block.map((text) => text.slice(split))) <= columns) return split;
  }
  return -1;
}

// The whole screen laid out for a view `columns` cells wide: its lines in
// the order shown, each { row, from, to, at } (row 1 to 25, the cells
// [from, to) of its text, `at` the view's column of `from`), and { row,
// gap: true } for a run of blank rows between two of text, or before the
// first (the screen's top is kept: a row that appears above text shown
// already does not push it down unseen). cursor: { row, column } of a
// cursor that must be in view (1-based), or null.
export function layoutScreen(rows, columns, cursor = null) {
  const keepOf = (row) => (cursor && cursor.row === row ? Math.min(cursor.column, 80) - 1 : -1);
  const hasText = (row) => rows[row - 1].trim() !== '' || keepOf(row) >= 0;
  const lines = [];
  let row = 1;
  while (row <= 25) {
    if (!hasText(row)) {
      const start = row;
      while (row <= 25 && !hasText(row)) ++row;
      if (row <= 25) lines.push({ row: start, gap: true });
      continue;
    }
    const start = row;
    while (row <= 25 && hasText(row)) ++row;
    const block = rows.slice(start - 1, row - 1);
    const split = cursor && cursor.row >= start && cursor.row < row ? -1 : tablesSplit(block, columns);
    if (split < 0) {
      // The rows of drawing alone (a logo) move as one, left as far as it
      // takes to fit, and are never broken: cut at the right where wider.
      const art = block.map(drawingAlone);
      const drawn = block.filter((text, i) => art[i]);
      const artStart = Math.min(...drawn.map((text) => text.search(/[^ ]/)));
      const artWidth = Math.max(...drawn.map((text) => text.trimEnd().length)) - artStart;
      const artAt = Math.max(0, Math.min(scaledColumn(artStart, columns), columns - artWidth));
      for (let r = start; r < row; ++r) {
        const text = rows[r - 1];
        if (art[r - start] && keepOf(r) < 0) {
          const from = text.search(/[^ ]/);
          const at = artAt + from - artStart;
          lines.push({ row: r, from, to: Math.min(text.trimEnd().length, from + columns - at), at });
          continue;
        }
        for (const line of layoutRow(text, columns, keepOf(r))) lines.push({ row: r, ...line });
      }
      continue;
    }
    // Both tables start where the left one starts, scaled; each keeps its
    // own columns.
    const leftStart = Math.min(...block.filter((t) => t.slice(0, split).trim() !== '').map((t) => t.search(/[^ ]/)));
    const rightStart = Math.min(...block.filter((t) => t.slice(split).trim() !== '')
      .map((t) => split + t.slice(split).search(/[^ ]/)));
    const at = Math.min(scaledColumn(leftStart, columns), columns - Math.max(...block.map((t) => {
      const left = t.slice(0, split).trimEnd().length;
      return Math.max(left > 0 ? left - leftStart : 0, t.trimEnd().length > split ? t.trimEnd().length - rightStart : 0);
    })));
    for (const [side, offset] of [['left', leftStart], ['right', rightStart]]) {
      block.forEach((text, i) => {
        const from = side === 'left' ? text.search(/[^ ]/) : split + text.slice(split).search(/[^ ]/);
        const to = side === 'left' ? text.slice(0, split).trimEnd().length : text.trimEnd().length;
        if (to <= from || (side === 'left' && from >= split)) return;
        lines.push({ row: start + i, from, to, at: at + from - offset });
      });
    }
  }
  return lines;
}
