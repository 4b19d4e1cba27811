// The page in headless Chromium: the game played from the opening through a
// race, compared screen by screen with the golden screens of the native
// tests, and what a page adds: focus, paste, the break and copying, Ctrl+T
// and its button, a resized window, the end and another game, and the career
// kept in the browser's storage.
//
// Usage: node --test web/test/page.test.mjs   (web/test/run builds the page first; the
// page's folder is KART_WEB_PAGE)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  startServer, launchBrowser, openPage, fastClockScript, waitForText, waitForKeyWait, type, press, chord, describeScreen, golden, firstDifference,
} from './support.mjs';

let server;
let browser;

before(async () => {
  server = await startServer(process.env.KART_WEB_PAGE);
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  server?.close();
});

// The golden files hold the text screen's own cursor; a hidden cursor can
// stand anywhere on the widget, so only its being hidden is compared.
function comparable(screen) {
  return screen.replace(/^cursor \d+,\d+ hidden$/m, 'cursor hidden');
}

async function expectScreen(page, name) {
  const got = comparable(await describeScreen(page));
  const difference = firstDifference(comparable(golden(name)), got);
  assert.equal(difference, null, `${name}: ${difference}`);
}

const screenText = (page) => page.evaluate(() => window.kartovenza.screenText());
const rowOf = async (page, row) => (await screenText(page)).split('\n')[row - 1];

// The answers of tests/app/played_game_test.cc, each with the screen that
// waits for it: a golden screen, or a text that the screen shows. The page's
// clock is fixed at the time of day that test uses, so the race's draws and
// screens are the same.
const playedGame = [
  ['2\r', 'menus_title'], ['\r', 'menus_help'], ['1\r', { text: 'Pressione o nº e ENTER :' }],
  ['Conceição\r', { text: 'Digite seu nome:' }], ['Equipe Azul\r', { text: 'Nome da sua equipe:' }],
  ['2\r', 'menus_main'], ['1\r', 'team_menu'], ['100\r', 'team_parts_shop'],
  ['2\r', { text: 'Digite o nº de sua escolha :' }], ['8\r', 'team_mechanics'],
  ['4\r', { text: 'Digite o nº de sua escolha :' }],
  ['1\r', { text: 'Sua Escolha :' }], ['1\r', { text: 'Deseja ir para a corrida ?' }],
  ['2\r', { text: 'Quantas ?' }], ['1\r', { text: 'Qual pneu ?' }],
  ['\r', 'played_race_ready'], ['\r', 'played_race_report'], ['\r', 'played_race_places'],
  ['\r', 'played_race_standings'], ['3\r', 'played_main_after_race'],
];

// Waits until the page shows the golden screen; fails with the first
// difference of the last screen seen.
async function expectScreenBy(page, name, timeout = 20000) {
  const want = comparable(golden(name));
  const end = Date.now() + timeout;
  for (;;) {
    const got = comparable(await describeScreen(page));
    if (got === want) return;
    if (Date.now() > end) assert.fail(`${name}: ${firstDifference(want, got)}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// Waits for each screen of the answers, then types its answer.
async function playAnswers(page, answers) {
  for (const [keys, shown] of answers) {
    if (typeof shown === 'string') {
      await expectScreenBy(page, shown);
    } else {
      await waitForText(page, shown.text, 20000);
    }
    await waitForKeyWait(page);
    await type(page, keys);
  }
}

// The opening's screens, shown during its pauses, at the real speed; what
// follows waits for keys at each screen compared, so its pauses run eight
// times as fast.
test('plays from the opening through the team menu and a race, as in the terminal, and quits', async () => {
  const page = await openPage(browser, server.url, { script: fastClockScript(1) });
  await waitForText(page, '@@ @  @@ @@');
  await expectScreen(page, 'menus_logo');
  await waitForText(page, 'Apresenta');
  await expectScreen(page, 'menus_presentation');
  await page.evaluate(() => setClockSpeed(8));
  await playAnswers(page, playedGame);
  await page.waitForFunction(() => window.kartovenza.ended);
  // The last screen stays, and a line under it offers another game.
  assert.match(await rowOf(page, 20), /Sua Escolha : 3/);
  assert.match(await page.$eval('#status', (e) => e.textContent), /Jogar de novo/);
  await page.close();
});

test('starts focused, and a click on the terminal gives the focus back', async () => {
  const page = await openPage(browser, server.url);
  const focused = () => page.evaluate(() => document.activeElement?.classList.contains('xterm-helper-textarea'));
  assert.equal(await focused(), true);
  await page.evaluate(() => document.activeElement.blur());
  assert.equal(await focused(), false);
  await page.click('#terminal');
  assert.equal(await focused(), true);
  await page.close();
});

// Keys typed during the opening's pauses end them and stay queued for the
// title menu, as in the terminal.
async function toNameEntry(page) {
  await waitForText(page, '@@ @  @@ @@');
  await type(page, '1\r');
  await waitForText(page, 'Digite seu nome:');
}

async function paste(page, text) {
  await page.evaluate((t) => {
    const data = new DataTransfer();
    data.setData('text/plain', t);
    document.activeElement.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
  }, text);
}

test('a paste is typed as keys: line ends are Enter, a line keeps 255 characters', async () => {
  const page = await openPage(browser, server.url);
  await toNameEntry(page);
  await paste(page, 'Conceição\nEquipe Azul\n');
  await waitForText(page, 'Sua Escolha :');
  await expectScreen(page, 'menus_main');

  await type(page, '2\r');
  await waitForText(page, 'Digite o nº de sua escolha :');
  await paste(page, '7'.repeat(300));
  await page.waitForFunction(() => (window.kartovenza.screenText().match(/7/g) || []).length >= 255, { polling: 20 });
  const sevens = ((await screenText(page)).match(/7/g) || []).length;
  assert.equal(sevens, 255);
  await page.close();
});

test('Ctrl+C is the break, unless text is selected: then it copies', async () => {
  const page = await openPage(browser, server.url);
  await toNameEntry(page);
  await type(page, 'Ana');
  await page.evaluate(() => window.kartovenza.terminal.select(4, 4, 16));
  await chord(page, 'Control', 'KeyC');  // copies the selection
  await type(page, 'x');
  await waitForText(page, 'Digite seu nome: Anax');
  assert.doesNotMatch(await screenText(page), /Break/);

  await page.evaluate(() => window.kartovenza.terminal.clearSelection());
  await chord(page, 'Control', 'KeyC');
  await waitForText(page, ['Anax*Break*', 'Hit any key to return to system']);
  // Keys within a moment of the break are taken as typed before it.
  await new Promise((resolve) => setTimeout(resolve, 400));
  await press(page, 'Space');
  await page.waitForFunction(() => window.kartovenza.ended);
  assert.match(await page.$eval('#status', (e) => e.textContent), /Jogar de novo/);

  // Another game starts from the opening, on the same page.
  await page.click('#status button');
  await waitForText(page, '@@ @  @@ @@');
  assert.equal(await page.evaluate(() => window.kartovenza.ended), false);
  await page.close();
});

test('Ctrl+T shows the legend from the keyboard and from the button under the terminal', async () => {
  const page = await openPage(browser, server.url);
  await toNameEntry(page);
  const legend = /^1 {7}2 {7}3 {7}4 {7}5 {7}6 {7}7 {7}8 {7}9 {7}10 {6}$/;
  await chord(page, 'Control', 'KeyT');
  await page.waitForFunction(() => window.kartovenza.screenText().split('\n')[24].startsWith('1 '), { polling: 20 });
  assert.match(await rowOf(page, 25), legend);
  await page.click('[data-bytes="20"]');
  await page.waitForFunction(() => window.kartovenza.screenText().split('\n')[24].trim() === '', { polling: 20 });
  await page.click('[data-bytes="20"]');
  await page.waitForFunction(() => window.kartovenza.screenText().split('\n')[24].startsWith('1 '), { polling: 20 });
  // The button leaves the focus on the terminal: typing goes on.
  await type(page, 'Ana');
  await waitForText(page, 'Digite seu nome: Ana');
  await page.close();
});

test('the screen stays 80x25 whatever the window size', async () => {
  const page = await openPage(browser, server.url, { script: fastClockScript(8) });
  await waitForText(page, 'Pressione o nº e ENTER :');
  const before = await describeScreen(page);
  for (const viewport of [{ width: 420, height: 260 }, { width: 1600, height: 1000 }, { width: 1000, height: 720 }]) {
    await page.setViewport(viewport);
    await new Promise((resolve) => setTimeout(resolve, 100));
    assert.deepEqual(await page.evaluate(() => [window.kartovenza.terminal.cols, window.kartovenza.terminal.rows]), [80, 25]);
    assert.equal(await describeScreen(page), before);
  }
  await type(page, '3\r');
  await page.waitForFunction(() => window.kartovenza.ended);
  await page.close();
});

// The career in the browser's storage: the page's own key, and where a text
// that does not read back is set aside.
const careerKey = 'kartovenza.career';
const unreadKey = 'kartovenza.career.unread';
const stored = (page, key) => page.evaluate((k) => localStorage.getItem(k), key);
const careerLine = (page) => page.$eval('#career', (e) => e.textContent);

async function waitForMainMenu(page) {
  await waitForText(page, ['(1) - CORRIDA', 'Sua Escolha :']);
  await waitForKeyWait(page);
}

// From the opening to the main menu, with the names of the played game.
async function toMainMenu(page) {
  await toNameEntry(page);
  await type(page, 'Conceição\r');
  await waitForText(page, 'Nome da sua equipe:');
  await type(page, 'Equipe Azul\r');
  await waitForMainMenu(page);
}

test('a career kept at the main menu continues after a reload with the same figures; a new one replaces it only there', async () => {
  const page = await openPage(browser, server.url);
  assert.equal(await page.$('[data-career]'), null);  // nothing kept: no offer
  await toMainMenu(page);
  // A set of tyres bought, and back at the main menu.
  await type(page, '2\r');
  await playAnswers(page, [
    ['1\r', { text: 'Digite o nº de sua escolha :' }], ['1\r', { text: 'Digite o nº do item :' }],
    ['100\r', { text: '170000' }], ['4\r', { text: 'Digite o nº de sua escolha :' }],
  ]);
  await waitForMainMenu(page);
  const kept = await stored(page, careerKey);
  assert.match(kept, /^Kartovenza career, format 1\n/);
  assert.doesNotMatch(kept, /money = 225000\n/);
  const mainMenu = await describeScreen(page);
  assert.match(mainMenu, /Dinheiro {12}170000/);

  await page.reload();
  await page.waitForFunction(() => window.kartovenza !== undefined);
  await page.waitForSelector('[data-career="continue"]');
  assert.match(await careerLine(page), /no primeiro menu principal/);
  assert.equal(await page.evaluate(() => document.activeElement?.dataset.career), 'continue');
  await press(page, 'Enter');
  await waitForMainMenu(page);
  assert.equal(firstDifference(mainMenu, await describeScreen(page)), null);
  assert.equal(await careerLine(page), '');

  // Another game offers it again; a new career leaves it kept until its own
  // first main menu.
  await type(page, '3\r');
  await page.waitForFunction(() => window.kartovenza.ended);
  await page.click('#status button');
  await page.waitForSelector('[data-career="new"]');
  await page.click('[data-career="new"]');
  await toNameEntry(page);
  assert.equal(await stored(page, careerKey), kept);
  await type(page, 'Ana\r');
  await waitForText(page, 'Nome da sua equipe:');
  await type(page, 'Azul\r');
  await waitForMainMenu(page);
  assert.match(await stored(page, careerKey), /Ana/);
  await page.close();
});

// A kept text that does not read back, and the key that keeps it aside:
// writable, or refused (then this game keeps nothing, so as not to lose it).
const asideFull = `{
  const set = Storage.prototype.setItem;
  Storage.prototype.setItem = function (key, value) {
    if (key === 'kartovenza.career.unread') throw new DOMException('full', 'QuotaExceededError');
    return set.call(this, key, value);
  };
}`;
const unreadCases = [
  ['is set aside and told; a new career starts and takes its place', null,
    /^A carreira guardada não pôde ser lida \(line 1: .+\): ficou à parte, em kartovenza\.career\.unread, e uma nova começa\.$/],
  ['and cannot be set aside is told and left as it is; the new career is not kept', asideFull,
    /^A carreira guardada não pôde ser lida \(line 1: .+\) nem posta à parte: uma nova começa, sem ser guardada/],
];
for (const [name, script, told] of unreadCases) {
  test(`a kept text that does not read back ${name}`, async () => {
    const page = await openPage(browser, server.url, { script });
    const broken = 'Kartovenza career, format 99\nmoney = 1\n';
    await page.evaluate((k, text) => localStorage.setItem(k, text), careerKey, broken);
    await page.reload();
    await page.waitForFunction(() => window.kartovenza !== undefined);
    await waitForText(page, '@@ @  @@ @@');
    assert.equal(await page.$('[data-career]'), null);
    assert.match(await careerLine(page), told);
    await toMainMenu(page);
    if (script) {
      assert.equal(await stored(page, careerKey), broken);
      assert.equal(await stored(page, unreadKey), null);
    } else {
      assert.match(await stored(page, careerKey), /^Kartovenza career, format 1\n/);
      assert.equal(await stored(page, unreadKey), broken);
    }
    await page.close();
  });
}

// Storage refused altogether (a private window, cookies blocked), or full.
const refusingStorage = [
  ['refused', `Object.defineProperty(window, 'localStorage', {
    configurable: true, get() { throw new DOMException('The operation is insecure.', 'SecurityError'); } });`, 'SecurityError'],
  ['full', `Storage.prototype.setItem = function () { throw new DOMException('full', 'QuotaExceededError'); };`,
    'QuotaExceededError'],
];
for (const [name, script, error] of refusingStorage) {
  test(`storage ${name}: the game plays, and the page says once that the career is not kept`, async () => {
    const page = await openPage(browser, server.url, { script });
    await toMainMenu(page);
    await type(page, '2\r');  // the team menu and back: another save, refused too
    await waitForText(page, 'Digite o nº de sua escolha :');
    await waitForKeyWait(page);
    await type(page, '4\r');
    await waitForMainMenu(page);
    assert.equal(await careerLine(page),
      `Este navegador não deixa guardar a carreira (${error}): o jogo segue, mas não fica guardado.`);
    await page.close();
  });
}
