// A golden screen of the native tests (tests/golden, written by
// tests/support/golden.cc) as the game hands a screen to the page: its 25
// rows of 80 cells, a colour byte for each cell (foreground, background and
// blink), and the cursor { row, column, shown }. Read by web/build for the
// page's first frame, and by the page's tests.
export function readGoldenScreen(file, name = 'a golden screen') {
  const lines = file.split('\n');
  const rows = lines.slice(0, 25).map((line) => line.slice(1, -1));
  const colours = lines.slice(26, 51).map((line) => [...line.slice(1, -1)].map((digit) => parseInt(digit, 16)));
  for (const line of lines.slice(51)) {
    const cell = line.match(/^cell (\d+),(\d+) background (\d+)( blink)?$/);
    if (cell) colours[cell[1] - 1][cell[2] - 1] |= (Number(cell[3]) << 4) | (cell[4] ? 128 : 0);
  }
  const cursorLine = lines.find((line) => line.startsWith('cursor '))?.match(/^cursor (\d+),(\d+) (\w+)$/);
  if (rows.length !== 25 || rows.some((text) => [...text].length !== 80) || colours.length !== 25 || !cursorLine) {
    throw new Error(`${name}: not a screen`);
  }
  const [, row, column, shown] = cursorLine;
  return { rows, colours, cursor: { row: Number(row), column: Number(column), shown: shown === 'shown' } };
}
