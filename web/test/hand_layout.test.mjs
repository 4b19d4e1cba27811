// The screen laid out for the hand (web/hand_layout.mjs), with no browser:
// the options a row offers, and every golden screen laid out in the widths
// of portrait phones, where each word must stand once, whole, in the view's
// width, each row's words in their order.
//
// Usage: node --test web/test/hand_layout.test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { golden, goldenNames } from './support.mjs';
import { readGoldenScreen } from '../tools/golden_screen.mjs';
import { drawingAlone, layoutScreen, optionsOf } from '../hand_layout.mjs';

const optionCases = [
  ['              @  (1) - CORRIDA     @   Dinheiro            225000', [[1, '(1) - CORRIDA']]],
  ['  (1) - Michelin (55.000) ou (2) - Bridgestone (70.000)', [[1, '(1) - Michelin (55.000)'], [2, '(2) - Bridgestone (70.000)']]],
  [' (13)-Nitrony (40.000) , (14)-Liteon (20.000) ou (15)-Difresi Eletronic (70.000)',
    [[13, '(13)-Nitrony (40.000)'], [14, '(14)-Liteon (20.000)'], [15, '(15)-Difresi Eletronic (70.000)']]],
  ['  (5) - Computadorizado Nitrony (350.000) ou (6)- Normal Nitrony (100.000)',
    [[5, '(5) - Computadorizado Nitrony (350.000)'], [6, '(6)- Normal Nitrony (100.000)']]],
  ['  100 - VOLTAR TELA ANTERIOR', [[100, '100 - VOLTAR TELA ANTERIOR']]],
  ['         Deseja ir para a corrida ?  (1) - SIM / (2) - NÃO  ->', [[1, '(1) - SIM'], [2, '(2) - NÃO']]],
  // Figures and prompts are no options.
  ['     Prêmio :  5000', []], ['    Quantas ? 2', []], ['         Valtermoor  21      Ashcot      0', []],
  ['      Nível do carro (máximo = 8) ->  8', []],
];

test('the options of a row: each number with its text and price, up to the next option', () => {
  for (const [text, want] of optionCases) {
    assert.deepEqual(optionsOf(text).map(({ number, from, to }) => [number, text.slice(from, to)]), want, text);
  }
});

const screens = goldenNames.map((name) => {
  const { rows, cursor } = readGoldenScreen(golden(name), name);
  return { name: `${name}.txt`, rows, cursor: cursor.shown ? cursor : null };
});

// The widths of 360 and 390 px phones at 15 and 16 px text, and a wider view.
for (const columns of [41, 44, 45, 48, 70]) {
  test(`every golden screen in ${columns} columns: each word once, whole and in view, each row in its order`, () => {
    for (const { name, rows, cursor } of screens) {
      const lines = layoutScreen(rows, columns, cursor).filter((line) => !line.gap);
      const label = `${name} in ${columns} columns`;
      for (const { row, from, to, at } of lines) {
        const text = rows[row - 1].slice(from, to);
        if (drawingAlone(rows[row - 1])) continue;  // a logo may be cut at the right
        assert.ok(at >= 0 && at + to - from <= columns, `${label}: row ${row} "${text}" at ${at} is wider than the view`);
      }
      for (let row = 1; row <= 25; ++row) {
        const own = lines.filter((line) => line.row === row);
        // Its cells in order across its lines, none twice, every written one held.
        let last = -1;
        for (const { from, to } of [...own].sort((a, b) => a.from - b.from)) {
          assert.ok(from >= last, `${label}: row ${row} shown twice`);
          last = to;
        }
        const held = new Set(own.flatMap(({ from, to }) => Array.from({ length: to - from }, (_, i) => from + i)));
        const lost = [...rows[row - 1]].map((c, x) => (c !== ' ' && !held.has(x) ? x : -1)).filter((x) => x >= 0);
        if (!drawingAlone(rows[row - 1])) assert.deepEqual(lost, [], `${label}: row ${row} loses cells`);
        // Broken lines of one row come one under the other in its order.
        const order = lines.map((line, i) => [line, i]).filter(([line]) => line.row === row);
        for (let i = 1; i < order.length; ++i) {
          if (order[i][0].from < order[i - 1][0].from) assert.fail(`${label}: row ${row} out of order`);
        }
        if (cursor && cursor.row === row) {
          const x = Math.min(cursor.column, 80) - 1;
          assert.ok(own.some(({ from, to }) => x >= from && x < to), `${label}: the cursor's cell is not shown`);
        }
      }
    }
  });
}

test('two tables side by side stand one under the other, each in its rows\' order', () => {
  const places = screens.find(({ name }) => name === 'played_race_places.txt');
  const shown = layoutScreen(places.rows, 41).filter((line) => !line.gap)
    .map(({ row, from, to }) => places.rows[row - 1].slice(from, to).trim().split(' ')[0]);
  assert.deepEqual(shown.slice(-6), ['VENCEDOR', 'SEGUNDO', 'TERCEIRO', 'QUARTO', 'QUINTO', 'SEXTO']);
  // The main menu: its box first, then each label with its figure on one line.
  const menu = screens.find(({ name }) => name === 'menus_main.txt');
  const lines = layoutScreen(menu.rows, 44, menu.cursor).filter((line) => !line.gap)
    .map(({ row, from, to }) => menu.rows[row - 1].slice(from, to));
  assert.ok(lines.includes('Dinheiro            225000'), lines.join('\n'));
  assert.ok(lines.indexOf('@  (3) - SAIR        @') < lines.indexOf('Dinheiro            225000'));
});
