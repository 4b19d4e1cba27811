// The page in headless Chromium: the game played from the opening through a
// race, compared screen by screen with the golden screens of the native
// tests, and what a page adds: focus, paste, the break and copying, Ctrl+T
// and its button, a resized window, the end and another game, the career
// kept in the browser's storage; and the page on every screen (the last
// block).
//
// Usage: node --test web/test/page.test.mjs   (web/test/run builds the page first; the
// page's folder is KART_WEB_PAGE)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import {
  repo, fastClockScript, startServer, launchBrowser, openPage, reloadPage, consoleErrors, waitForText, waitForKeyWait, type,
  press, chord, describeScreen, golden, firstDifference, comparable, expectScreenBy, playAnswers, textOutOfView,
  installViewCheck,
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

test('starts focused, and a click on the screen gives the focus back', async () => {
  const page = await openPage(browser, server.url);
  const focused = () => page.evaluate(() => document.activeElement?.id === 'typing');
  // The page takes the focus once its game starts, after the first frame and
  // the career's lock: openPage returns as soon as the page's script is in.
  await page.waitForFunction(() => document.activeElement?.id === 'typing', { timeout: 10000 });
  await page.evaluate(() => document.activeElement.blur());
  assert.equal(await focused(), false);
  await page.click('#grid');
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

// Selects length cells of the screen from row, column (1-based), as a drag
// of the mouse over them does.
async function selectOnScreen(page, row, column, length) {
  await page.evaluate((r, c, n) => {
    const line = document.querySelector(`#grid .line[data-row="${r}"] .cells`);
    const walker = document.createTreeWalker(line, NodeFilter.SHOW_TEXT);
    const range = document.createRange();
    let seen = 0;
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const size = node.textContent.length;
      if (seen <= c - 1 && c - 1 < seen + size) range.setStart(node, c - 1 - seen);
      if (seen < c - 1 + n && c - 1 + n <= seen + size) range.setEnd(node, c - 1 + n - seen);
      seen += size;
    }
    getSelection().removeAllRanges();
    getSelection().addRange(range);
  }, row, column, length);
}

test('Ctrl+C is the break, unless text is selected: then it copies', async () => {
  const page = await openPage(browser, server.url);
  await toNameEntry(page);
  await type(page, 'Ana');
  await selectOnScreen(page, 5, 5, 16);
  await chord(page, 'Control', 'KeyC');  // copies the selection
  await type(page, 'x');
  await waitForText(page, 'Digite seu nome: Anax');
  assert.doesNotMatch(await screenText(page), /Break/);

  await page.evaluate(() => getSelection().removeAllRanges());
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

// The function keys' legend on the screen's last row.
const legendShown = () => window.kartovenza.screenText().split('\n')[24].startsWith('1 ');

test('Ctrl+T shows the legend from the keyboard and from the button under the screen', async () => {
  const page = await openPage(browser, server.url);
  await toNameEntry(page);
  const legend = /^1 {7}2 {7}3 {7}4 {7}5 {7}6 {7}7 {7}8 {7}9 {7}10 {6}$/;
  await chord(page, 'Control', 'KeyT');
  await page.waitForFunction(legendShown, { polling: 20 });
  assert.match(await rowOf(page, 25), legend);
  await page.click('[data-key="Control+t"]');
  await page.waitForFunction(() => window.kartovenza.screenText().split('\n')[24].trim() === '', { polling: 20 });
  await page.click('[data-key="Control+t"]');
  await page.waitForFunction(legendShown, { polling: 20 });
  // The button leaves the focus with the game: typing goes on.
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
    assert.deepEqual(await page.evaluate(() => [...new Set(window.kartovenza.screenText().split('\n').map((row) => [...row].length))]), [80]);
    assert.equal(await page.$$eval('#grid .line', (rows) => rows.length), 25);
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

// The first save of a visit asks the browser to keep the page's storage;
// refused, a line says once per browser that "Baixar carreira" keeps a safe
// copy, and goes at the next key; granted, nothing is said.
test('the first save asks for storage that is kept; refused, the page says once what keeps a copy', async () => {
  const keepNote = (page) => page.$eval('#keep-note', (note) => (note.hidden ? null : note.textContent));
  const refused = await browser.createBrowserContext();
  const page = await openIn(refused);
  await page.evaluate(() => { navigator.storage.persisted = navigator.storage.persist = async () => false; });
  await toMainMenu(page);
  await page.waitForFunction(() => !document.getElementById('keep-note').hidden);
  assert.match(await keepNote(page), /Baixar carreira guarda uma cópia segura/);
  await type(page, '2');
  assert.equal(await keepNote(page), null, 'the line stays after a key');
  await reloadPage(page);
  await page.evaluate(() => { navigator.storage.persisted = navigator.storage.persist = async () => false; });
  await page.waitForSelector('[data-career="continue"]');
  await page.click('[data-career="continue"]');
  await waitForMainMenu(page);
  await type(page, '2\r');
  await waitForText(page, '(4) - Voltar');
  await type(page, '4\r');
  await waitForMainMenu(page);
  assert.equal(await keepNote(page), null, 'said twice in one browser');
  await refused.close();

  const granted = await browser.createBrowserContext();
  await granted.overridePermissions(server.url, ['persistent-storage']);
  const kept = await openIn(granted);
  await toMainMenu(kept);
  await kept.waitForFunction(() => navigator.storage.persisted());
  assert.equal(await keepNote(kept), null);
  await granted.close();
});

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

  await reloadPage(page);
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

// A saved text that does not read back, and the key that keeps it aside:
// writable, or refused (then this game saves nothing, so as not to lose it).
const asideFull = `{
  const set = Storage.prototype.setItem;
  Storage.prototype.setItem = function (key, value) {
    if (key === 'kartovenza.career.unread') throw new DOMException('full', 'QuotaExceededError');
    return set.call(this, key, value);
  };
}`;
const newer = 'Kartovenza career, format 99\nmoney = 1\n';
const unreadCases = [
  ['is set aside and told; a new career starts and takes its place', null, newer,
    /^A carreira guardada não pôde ser lida \(linha 1: .+\): ficou à parte, em kartovenza\.career\.unread, e uma nova começa\.$/],
  ['and cannot be set aside is told and left as it is; the new career is not saved', asideFull, newer,
    /^A carreira guardada não pôde ser lida \(linha 1: .+\) nem posta à parte: uma nova começa, sem ser guardada/],
  // As the terminal program refuses a file beyond 64 KiB, unread.
  ['beyond 64 KiB is set aside for its size', null, `Kartovenza career, format 1\nseason = ${'0'.repeat(1 << 20)}2002\n`,
    /^A carreira guardada não pôde ser lida \(o arquivo tem mais de 64 KiB\): ficou à parte/],
];
for (const [name, script, broken, told] of unreadCases) {
  test(`a saved text that does not read back ${name}`, async () => {
    const page = await openPage(browser, server.url, { script });
    await page.evaluate((k, text) => localStorage.setItem(k, text), careerKey, broken);
    await reloadPage(page);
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

// ---------------------------------------------------------------------------
// The page on every screen: the screen fitted to the window, the keys and
// keyboard of a touch screen, one tab keeping the career, the career as a
// file between the page and the terminal program, and the screen reader.

// A page in a context of the test's own (shared by two tabs, or with
// downloads allowed), with the window and touch screen set before it loads;
// it fails the test on any console error.
// whole: the whole screen rather than the magnified view, as a player who
// turned "Ampliar" off has it. fast: true for a page clock that
// pastTheOpening makes faster, or the clock's speed from the start.
async function openIn(context, { viewport = null, touch = false, whole = false, fast = false } = {}) {
  const page = await openPage(browser, server.url, {
    context, viewport: viewport && { ...viewport, hasTouch: touch, isMobile: touch, deviceScaleFactor: touch ? 3 : 1 },
    script: `${fast ? fastClockScript(fast === true ? 1 : fast) : ''}
    ${whole ? "localStorage.setItem('kartovenza.magnified', '0');" : ''}
    (${() => {
      window.layoutShift = 0;
      new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) if (!entry.hadRecentInput) window.layoutShift += entry.value;
      }).observe({ type: 'layout-shift', buffered: true });
    }})();`,
    listen: (page) => { page.errors = consoleErrors(page); },
  });
  return page;
}
// Once the opening's timed screens have been shown at the real speed, the
// page's clock runs eight times as fast (a page opened with fast).
async function pastTheOpening(page) {
  await waitForText(page, 'Apresenta');
  await page.evaluate(() => setClockSpeed(8));
}
const noErrors = (page) => assert.deepEqual(page.errors, [], 'console errors');

const windows = [
  ['a small phone', { width: 320, height: 568 }, true],
  ['a portrait phone', { width: 390, height: 844 }, true],
  ['a landscape phone', { width: 844, height: 390 }, true],
  ['800x600', { width: 800, height: 600 }, false],
  ['1280x800', { width: 1280, height: 800 }, false],
  ['1920x1080', { width: 1920, height: 1080 }, false],
];
const keyNames = ['1', '2', '3', '4', '5', '6', '7', '8', '9', '0', 'Enter', 'Backspace', 'Esc', 'Ctrl+C', 'Ctrl+T'];

// The screen's box, the page's scroll size and the window, and every shown
// button with its box.
const layout = (page) => page.evaluate(() => {
  const box = (e) => { const r = e.getBoundingClientRect(); return { left: r.left, top: r.top, right: r.right, bottom: r.bottom }; };
  const root = document.documentElement;
  return {
    screen: box(document.querySelector('#grid')), scroll: [root.scrollWidth, root.scrollHeight],
    window: [innerWidth, innerHeight], shift: window.layoutShift,
    buttons: [...document.querySelectorAll('#panel button')].filter((b) => b.offsetWidth > 0)
      .map((b) => ({ label: b.textContent, keys: b.closest('#keys') !== null, cut: b.scrollWidth > b.clientWidth, ...box(b) })),
  };
});
const inside = (box, [width, height]) => box.left >= 0 && box.top >= 0 && box.right <= width + 0.5 && box.bottom <= height + 0.5;
const overlap = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

test('the screen is drawn whole and as large as the window allows, without scrolling or shifting as it loads', async () => {
  const context = await browser.createBrowserContext();
  let lastCell = 0;
  for (const [name, viewport, touch] of windows) {
    const page = await openIn(context, { viewport, touch, whole: true });
    await waitForText(page, '@@ @  @@ @@');
    await expectScreen(page, 'menus_logo');
    const seen = await layout(page);
    assert.ok(inside(seen.screen, seen.window), `${name}: the screen ${JSON.stringify(seen.screen)} is cut by the window ${seen.window}`);
    assert.deepEqual(seen.scroll, seen.window, `${name}: the page scrolls`);
    assert.ok(seen.shift < 0.01, `${name}: layout shift ${seen.shift}`);
    const cell = (seen.screen.right - seen.screen.left) / 80;
    assert.ok(cell > lastCell, `${name}: cells of ${cell} px, no larger than in a smaller window`);
    lastCell = cell;
    if (viewport.width < viewport.height) assert.ok(cell * 80 >= viewport.width * 0.9, `${name}: the screen is ${cell * 80} px wide`);
    for (const button of seen.buttons) {
      assert.ok(!overlap(button, seen.screen), `${name}: ${button.label} lies over the screen`);
      assert.ok(!button.cut, `${name}: the label ${button.label} is cut`);
    }
    // The keys of a touch screen, by their accessible names, every one whole
    // in the window and easy to tap; a mouse only needs Ctrl+T.
    const session = await page.createCDPSession();
    const { nodes } = await session.send('Accessibility.getFullAXTree');
    const named = nodes.filter((n) => n.role?.value === 'button' && !n.ignored).map((n) => n.name?.value);
    assert.deepEqual(named.filter((n) => keyNames.includes(n)), touch ? keyNames : ['Ctrl+T'], name);
    for (const key of seen.buttons.filter((b) => b.keys && touch)) {
      const [w, h] = [key.right - key.left, key.bottom - key.top];
      assert.ok(w >= 40 && h >= 40, `${name}: ${key.label} is ${w}x${h}`);
      assert.ok(inside(key, seen.window), `${name}: ${key.label} is cut by the window`);
    }
    // How to play folds out beside or under the screen, which stays put.
    await page.click('#help summary');
    assert.equal(await page.$eval('#help', (e) => e.open), true);
    const opened = await layout(page);
    assert.deepEqual(opened.screen, seen.screen, `${name}: how to play moves the screen`);
    assert.deepEqual(opened.scroll, opened.window, `${name}: how to play makes the page scroll`);
    noErrors(page);
    await page.close();
  }
  // A turned phone is fitted again.
  const page = await openIn(context, { viewport: { width: 390, height: 844 }, touch: true, whole: true });
  await waitForText(page, '@@ @  @@ @@');
  await page.setViewport({ width: 844, height: 390, hasTouch: true, isMobile: true });
  await page.waitForFunction(() => document.querySelector('#grid').getBoundingClientRect().height > 300);
  const box = await page.evaluate(() => document.querySelector('#grid').getBoundingClientRect().toJSON());
  assert.ok(box.bottom <= 390 && box.right <= 844, JSON.stringify(box));
  await context.close();
});

// Taps the on-screen keys for an answer; a name goes through the phone's
// keyboard instead: a composition with a letter typed wrong and taken back,
// then the word committed.
async function tapKeys(page, keys) {
  for (const key of keys) {
    const name = key === '\r' ? 'Enter' : key;
    await page.tap(`::-p-aria([name="${name}"][role="button"])`);
  }
}
async function softKeyboard(page, word) {
  const session = await page.createCDPSession();
  await page.tap('#screen');
  const half = word.slice(0, Math.ceil(word.length / 2));
  for (const text of [half, `${half}q`, half, word]) {
    await session.send('Input.imeSetComposition', { text, selectionStart: text.length, selectionEnd: text.length });
  }
  await session.send('Input.insertText', { text: word });
  await session.detach();
}
// A key of the phone's keyboard that has no code (keyCode 229): what it
// does is the editing command given.
async function phoneKey(session, command) {
  await session.send('Input.dispatchKeyEvent',
    { type: 'rawKeyDown', key: 'Unidentified', windowsVirtualKeyCode: 229, commands: [command] });
  await session.send('Input.dispatchKeyEvent', { type: 'keyUp', key: 'Unidentified', windowsVirtualKeyCode: 229 });
}

test('a whole race on a phone, with taps on the screen, the on-screen keys and the phone\'s own keyboard, as in the terminal', async () => {
  const context = await browser.createBrowserContext();
  const page = await openIn(context, { viewport: { width: 390, height: 844 }, touch: true, fast: true });
  await waitForText(page, '@@ @  @@ @@');
  await expectScreen(page, 'menus_logo');
  await pastTheOpening(page);
  await playAnswers(page, playedGame, async (page, keys) => {
    if (keys === '\r' && await page.evaluate(() => window.kartovenza.waitKind()) === 'key') {
      await page.tap('#grid');  // a key wait: a tap on the screen goes on
    } else if (/^[0-9]*\r$/.test(keys)) {
      await tapKeys(page, keys);
    } else {
      await softKeyboard(page, keys.slice(0, -1));
      await waitForText(page, keys.slice(0, -1));
      await tapKeys(page, '\r');
    }
    // The phone's field keeps the focus through every tap: its keyboard stays up.
    if (keys !== '3\r') assert.equal(await page.evaluate(() => document.activeElement?.id), 'typing');
  });
  await page.waitForFunction(() => window.kartovenza.ended);

  // Its delete key, an accented letter, Esc and the break, in a new career.
  await page.tap('#status button');
  await page.waitForSelector('[data-career="new"]');
  await page.tap('[data-career="new"]');
  await waitForText(page, '@@ @  @@ @@');
  await tapKeys(page, '1\r');
  await waitForText(page, 'Digite seu nome:');
  await waitForKeyWait(page);
  await page.tap('#screen');
  const session = await page.createCDPSession();
  await session.send('Input.insertText', { text: 'Zé' });
  await waitForText(page, 'Digite seu nome: Zé');
  // A phone's delete key: a key with no code, whose edit deletes backwards
  // in the page's empty field.
  await phoneKey(session, 'deleteBackward');
  await session.send('Input.insertText', { text: 'ê' });
  await waitForText(page, 'Digite seu nome: Zê');
  await page.keyboard.press('Backspace');  // a keyboard's own Backspace key
  await waitForText(page, 'Digite seu nome: Z ');
  // The phone keyboard's own Enter: a key with no code that breaks the line.
  await session.send('Input.insertText', { text: 'é' });
  await waitForText(page, 'Digite seu nome: Zé');
  await phoneKey(session, 'insertNewline');
  await waitForText(page, 'Nome da sua equipe:');
  await waitForKeyWait(page);
  await session.send('Input.insertText', { text: 'Azul' });
  await waitForText(page, 'Nome da sua equipe: Azul');
  await tapKeys(page, ['Esc']);
  await page.waitForFunction(() => /Nome da sua equipe: *$/m.test(window.kartovenza.screenText()), { polling: 20 });
  await tapKeys(page, ['Ctrl+T']);
  await page.waitForFunction(legendShown, { polling: 20 });
  await tapKeys(page, ['Ctrl+C']);
  await waitForText(page, '*Break*');
  noErrors(page);
  await context.close();
});

// From the main menu to the team menu and back, with what is done there: a
// set of tyres bought, or nothing.
const buyTyres = [['1\r', { text: 'Digite o nº de sua escolha :' }], ['1\r', { text: 'Digite o nº do item :' }],
  ['100\r', { text: 'Dinheiro' }]];
async function teamMenuAndBack(page, answers = []) {
  await type(page, '2\r');
  await playAnswers(page, [...answers, ['4\r', { text: 'Digite o nº de sua escolha :' }]]);
  await waitForMainMenu(page);
}
const storedMoney = async (page) => (await stored(page, careerKey)).match(/^money = (\d+)$/m)[1];

test('two tabs lose no save: one keeps the career, another plays a game not kept and takes the career over only when asked', async () => {
  const context = await browser.createBrowserContext();
  const first = await openIn(context);
  await toMainMenu(first);
  await teamMenuAndBack(first, buyTyres);
  assert.equal(await storedMoney(first), '170000');
  const kept = await stored(first, careerKey);

  // The second tab offers no Continuar, plays a new game, visits the team
  // menu and goes back: the kept career is the first tab's.
  const second = await openIn(context);
  await waitForText(second, '@@ @  @@ @@');
  assert.match(await careerLine(second), /^A carreira deste navegador está aberta em outra aba: esta partida não é guardada\./);
  assert.equal(await second.$('[data-career="continue"]'), null);
  await second.bringToFront();
  await toMainMenu(second);
  await teamMenuAndBack(second);
  assert.equal(await stored(second, careerKey), kept);

  // The take-over: the second tab starts again from the kept career, and the
  // first says that it no longer keeps it.
  await second.click('[data-career="take"]');
  await second.waitForSelector('[data-career="continue"]');
  await first.waitForFunction(() => document.getElementById('career').textContent.startsWith('Outra aba tomou a carreira'));
  await second.click('[data-career="continue"]');
  await waitForMainMenu(second);
  assert.match(await describeScreen(second), /Dinheiro {12}170000/);

  // The first tab's next main menu writes nothing; the second's does.
  await first.bringToFront();
  await teamMenuAndBack(first, buyTyres);
  assert.match(await describeScreen(first), /Dinheiro {12}115000/);
  assert.equal(await stored(first, careerKey), kept);
  await second.bringToFront();
  await teamMenuAndBack(second, buyTyres);
  assert.equal(await storedMoney(second), '115000');
  assert.match(await careerLine(second), /^$/);
  noErrors(first);
  noErrors(second);
  await context.close();
});

// The take-over while the first tab saves as fast as it plays: its keys
// hire the cheapest pit crew over and over, back at the main menu each
// time, and the second tab takes the career over as they start. The first
// tab may learn of it only later: in one long task (slow saves, every key
// at once), where nothing from outside reaches it, or when the lock's word
// comes late, as it can, hundreds of milliseconds and many saves after a
// take-over. Either way what is saved in the end is the career the second
// tab took and shows, and the first tab saves nothing once it can see that
// the career was taken.
const savesOfCareer = `{
  window.careerSaves = [];
  const set = Storage.prototype.setItem;
  Storage.prototype.setItem = function (key, value) {
    if (key === 'kartovenza.career') {
      window.careerSaves.push(this.getItem('kartovenza.career.owner'));
      const until = performance.now() + (window.slowSaves ? 5 : 0);
      while (performance.now() < until);
    }
    return set.call(this, key, value);
  };
}`;
const lockTellsNothing = `{
  const request = LockManager.prototype.request;
  LockManager.prototype.request = function (...args) {
    const held = request.apply(this, args);
    return new Promise((resolve) => { held.then(resolve, () => {}); });
  };
}`;
const hiring = '2\n2\n5\n8\n4\n';
// Each race: the first tab's script, and whether its keys come a hiring at
// a time, 10 ms apart, or all at once.
const takeOverRaces = [
  ['in one long task', 'window.slowSaves = true;', false],
  ['told late by the lock', lockTellsNothing, true],
];
for (const [name, script, paced] of takeOverRaces) {
  test(`a tab whose career is taken over while it saves quickly writes nothing over it: ${name}`, async () => {
    const context = await browser.createBrowserContext();
    const listen = (page) => { page.errors = consoleErrors(page); };
    const first = await openPage(browser, server.url, { context, script: `${savesOfCareer}\n${script}`, listen });
    await toMainMenu(first);
    const second = await openPage(browser, server.url, { context, listen });
    await waitForText(second, '@@ @  @@ @@');
    // The second tab takes the career when the first starts hiring.
    await second.evaluate(() => {
      new BroadcastChannel('race').onmessage = () => document.querySelector('[data-career="take"]').click();
    });
    await first.bringToFront();
    await first.evaluate((text, paced) => {
      const paste = (keys) => {
        const data = new DataTransfer();
        data.setData('text/plain', keys);
        document.activeElement.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
      };
      setTimeout(() => {
        new BroadcastChannel('race').postMessage('hiring');
        if (!paced) return paste(text.repeat(20));
        let done = 0;
        const timer = setInterval(() => {
          paste(text);
          if (++done === 20) clearInterval(timer);
        }, 10);
      }, 0);
    }, hiring, paced);
    await second.waitForSelector('[data-career="continue"]');
    await second.$eval('[data-career="continue"]', (button) => button.click());
    await waitForMainMenu(second);
    const shown = (await screenText(second)).match(/Dinheiro +(-?\d+)/)[1];

    // 20 hirings of 6000 each.
    await first.waitForFunction(() => /Dinheiro +105000[^]*Sua Escolha :/.test(window.kartovenza.screenText()),
      { timeout: 20000, polling: 20 });
    await new Promise((resolve) => setTimeout(resolve, 300));  // a save still on its way lands, and is undone
    assert.ok(Number(shown) > 105000, `the take-over came before the hiring ended: ${shown}`);
    assert.equal(await storedMoney(second), shown);
    assert.match(await careerLine(first), /^Outra aba tomou a carreira para si/);
    const owners = await first.evaluate(() => window.careerSaves);
    assert.equal(new Set(owners).size, 1, `the first tab saved under the tokens ${[...new Set(owners)].join(', ')}`);
    noErrors(first);
    noErrors(second);
    await context.close();
  });
}

test('the career travels as a file: page, terminal program, page', async () => {
  const folder = mkdtempSync(join(tmpdir(), 'kartovenza-career-'));
  const context = await browser.createBrowserContext({ downloadBehavior: { policy: 'allow', downloadPath: folder } });
  try {
    const page = await openIn(context);
    await toMainMenu(page);
    await teamMenuAndBack(page, buyTyres);
    await page.click('#download');
    const file = join(folder, 'kartovenza-carreira.txt');
    for (let i = 0; i < 100 && !existsSync(file); ++i) await new Promise((resolve) => setTimeout(resolve, 50));
    assert.equal(readFileSync(file, 'utf8'), await stored(page, careerKey));

    // The terminal program buys the same tyres again, from its main menu.
    const program = process.env.KART_NATIVE_PROGRAM ?? join(repo, 'build', 'kartovenza');
    assert.ok(existsSync(program), `${program} is not built (web/test/run builds it)`);
    const played = spawnSync(program, ['--career', file],
      { input: '2\r1\r1\r100\r4\r3\r', encoding: 'utf8', timeout: 20000 });
    assert.equal(played.status, 0, played.stderr);
    assert.match(readFileSync(file, 'utf8'), /^money = 115000$/m);

    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#load')]);
    await chooser.accept([file]);
    // The main menu is on the screen already: wait for the loaded career's.
    await page.waitForFunction(() => document.getElementById('career').textContent.startsWith('Carreira carregada'));
    await waitForText(page, `Dinheiro${' '.repeat(12)}115000`);
    await waitForMainMenu(page);
    assert.match(await describeScreen(page), /Dinheiro {12}115000/);
    assert.equal(await careerLine(page), 'Carreira carregada de kartovenza-carreira.txt.');
    assert.match(await stored(page, careerKey), /^money = 115000$/m);

    // A file that does not read is told why, with its line, and the game goes on.
    const broken = join(folder, 'quebrada.txt');
    writeFileSync(broken, 'Kartovenza career, format 1\nmoney 5\n');
    const [again] = await Promise.all([page.waitForFileChooser(), page.click('#load')]);
    await again.accept([broken]);
    await page.waitForFunction(() => document.getElementById('career').textContent.includes('quebrada'));
    assert.match(await careerLine(page), /^A carreira de quebrada\.txt não pôde ser carregada \(linha 2: não é uma linha da forma "chave = valor"\)\.$/);
    assert.match(await stored(page, careerKey), /^money = 115000$/m);
    noErrors(page);
  } finally {
    await context.close();
    rmSync(folder, { recursive: true, force: true });
  }
});

// The page judges a career file by the terminal program's own rules, with
// the same reader: what the program refuses, the page refuses for the same
// reason, told in Portuguese, and a file beyond 64 KiB before any of it is
// read. None of them stops the game or takes the saved career's place.
const readsOfFiles = () => {
  window.fileReads = [];
  for (const name of ['arrayBuffer', 'text', 'stream', 'bytes']) {
    const read = Blob.prototype[name];
    if (read) Blob.prototype[name] = function (...args) { window.fileReads.push(this.size); return read.apply(this, args); };
  }
};
test('a career file the terminal program refuses is refused by the page for the same reason, and the game plays on', async () => {
  const folder = mkdtempSync(join(tmpdir(), 'kartovenza-refused-'));
  const context = await browser.createBrowserContext();
  try {
    const page = await openPage(browser, server.url, { context, script: readsOfFiles, listen: (p) => { p.errors = consoleErrors(p); } });
    await toMainMenu(page);
    const saved = await stored(page, careerKey);
    const mainMenu = await describeScreen(page);
    // The saved career padded with leading zeros to a size in bytes: the
    // reader takes them, so only the size refuses it.
    const padded = (size) => Buffer.from(saved.replace(/^season = /m,
      `season = ${'0'.repeat(size - Buffer.byteLength(saved))}`));
    const tooLarge = ['larger than 64 KiB', 'o arquivo tem mais de 64 KiB'];
    const notACareer = ['line 1: not a career file of this game', 'linha 1: não é um arquivo de carreira deste jogo'];
    const program = process.env.KART_NATIVE_PROGRAM ?? join(repo, 'build', 'kartovenza');
    for (const [name, bytes, [english, portuguese]] of [
      ['65537.txt', padded(65537), tooLarge],
      ['bom.txt', Buffer.from(`\uFEFF${saved}`), notACareer],
      ['utf16.txt', Buffer.from(`\uFEFF${saved}`, 'utf16le'), notACareer],
      ['pad_6MB.txt', padded(6 << 20), tooLarge],
      ['random.bin', randomBytes(10_000_000), tooLarge],
    ]) {
      writeFileSync(join(folder, name), bytes);
      const played = spawnSync(program, ['--career', name], { cwd: folder, input: '', encoding: 'utf8', timeout: 20000 });
      assert.equal(played.status, 2, name);
      assert.equal(played.stderr, `kartovenza: ${name}: ${english}\n`);

      const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#load')]);
      await chooser.accept([join(folder, name)]);
      await page.waitForFunction((n) => document.getElementById('career').textContent.includes(n), {}, name);
      assert.equal(await careerLine(page), `A carreira de ${name} não pôde ser carregada (${portuguese}).`);
      assert.equal(await page.evaluate(() => window.kartovenza.ended), false, name);
      assert.equal(await page.$eval('#status', (e) => e.textContent), '', name);
      assert.equal(firstDifference(mainMenu, await describeScreen(page)), null, name);
      assert.equal(await stored(page, careerKey), saved, name);
    }
    assert.deepEqual((await page.evaluate(() => window.fileReads)).filter((size) => size > 65536), [],
      'a file beyond 64 KiB is read');
    await teamMenuAndBack(page, buyTyres);
    assert.match(await describeScreen(page), /Dinheiro {12}170000/);

    // A career of exactly 64 KiB is taken, as the program takes it.
    writeFileSync(join(folder, 'limit.txt'), padded(65536));
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#load')]);
    await chooser.accept([join(folder, 'limit.txt')]);
    // The main menu is on the screen already: wait for the loaded career's.
    await page.waitForFunction(() => document.getElementById('career').textContent.includes('limit.txt'));
    await waitForText(page, `Dinheiro${' '.repeat(12)}225000`);
    await waitForMainMenu(page);
    assert.equal(await careerLine(page), 'Carreira carregada de limit.txt.');
    assert.match(await describeScreen(page), /Dinheiro {12}225000/);
    noErrors(page);
  } finally {
    await context.close();
    rmSync(folder, { recursive: true, force: true });
  }
});

test('the screen-reader switch puts the rows in the accessibility tree, and is kept for the next visit', async () => {
  const context = await browser.createBrowserContext();
  const page = await openIn(context, { fast: 8 });
  await waitForText(page, 'Pressione o nº e ENTER :');
  const session = await page.createCDPSession();
  const treeHas = async (text) => {
    const { nodes } = await session.send('Accessibility.getFullAXTree');
    return nodes.some((node) => !node.ignored && String(node.name?.value ?? '').includes(text));
  };
  const waitTreeHas = async (text) => {
    for (let i = 0; i < 100 && !(await treeHas(text)); ++i) await new Promise((resolve) => setTimeout(resolve, 50));
    assert.ok(await treeHas(text), `the accessibility tree lacks ${text}`);
  };
  const reader = '::-p-aria([name="Leitor de tela"][role="button"])';
  assert.equal(await page.$eval(reader, (b) => b.getAttribute('aria-pressed')), 'false');
  assert.equal(await treeHas('Pressione o nº e ENTER'), false);
  await page.click(reader);
  assert.equal(await page.$eval(reader, (b) => b.getAttribute('aria-pressed')), 'true');
  await waitTreeHas('Pressione o nº e ENTER');
  // The next screen's rows take their place.
  await type(page, '1\r');
  await waitForText(page, 'Digite seu nome:');
  await waitTreeHas('Digite seu nome:');

  await reloadPage(page);
  await waitForText(page, 'Pressione o nº e ENTER :');
  assert.equal(await page.$eval(reader, (b) => b.getAttribute('aria-pressed')), 'true');
  await waitTreeHas('Pressione o nº e ENTER');
  await page.click(reader);
  assert.equal(await page.$eval('#grid', (grid) => grid.getAttribute('aria-hidden')), 'true');
  await reloadPage(page);
  await waitForText(page, 'Pressione o nº e ENTER :');
  assert.equal(await page.$eval(reader, (b) => b.getAttribute('aria-pressed')), 'false');
  noErrors(page);
  await context.close();
});

test('without JavaScript the page says in Portuguese what it needs', async () => {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setJavaScriptEnabled(false);
  await page.goto(server.url);
  assert.match(await page.evaluate(() => document.body.innerText), /ative o JavaScript para jogar/);
  await context.close();
});

// ---------------------------------------------------------------------------
// The page in a player's hand: read on a phone without zooming, the cursor
// drawn, taps that go on, a keyboard that hides nothing, the break key apart,
// the colours raised on demand, and a screen reader in reading order.

const phones = [
  ['360x640', { width: 360, height: 640 }], ['390x844', { width: 390, height: 844 }],
  ['844x390', { width: 844, height: 390 }],
];

// The cursor's cell on the page, the box that shows the screen, and the window.
const cursorView = (page) => page.evaluate(() => {
  const box = (e) => { const r = e.getBoundingClientRect(); return { left: r.left, top: r.top, right: r.right, bottom: r.bottom }; };
  const mark = document.getElementById('cursor');
  return { cell: box(mark), shown: !mark.hidden && getComputedStyle(mark).display !== 'none',
    half: mark.classList.contains('half'), screen: box(document.getElementById('screen')), window: [innerWidth, innerHeight] };
});
const within = (inner, outer) => inner.left >= outer.left - 0.5 && inner.top >= outer.top - 0.5 &&
  inner.right <= outer.right + 0.5 && inner.bottom <= outer.bottom + 0.5;
async function expectCursorReadable(page, label, least) {
  const seen = await cursorView(page);
  const height = seen.cell.bottom - seen.cell.top;
  assert.ok(height >= least, `${label}: the cursor's cell is ${height} px tall`);
  assert.ok(within(seen.cell, seen.screen), `${label}: the cursor ${JSON.stringify(seen.cell)} is out of the screen's box ${JSON.stringify(seen.screen)}`);
  assert.ok(within(seen.cell, { left: 0, top: 0, right: seen.window[0], bottom: seen.window[1] }), `${label}: the cursor is out of the window`);
  assert.equal(seen.shown, true, `${label}: the cursor is not drawn`);
}

// Every word of the screen in view at once, at least 15 px tall.
async function expectTextInView(page, label) {
  const { faults } = await textOutOfView(page);
  assert.deepEqual(faults, [], `${label}: text out of view`);
}

test('on a phone every prompt is drawn large, in view with all the screen\'s text; "Ampliar" off shows the whole screen, and is kept', async () => {
  for (const [name, viewport] of phones) {
    const context = await browser.createBrowserContext();
    const page = await openIn(context, { viewport, touch: true, fast: 8 });
    const magnify = '::-p-aria([name="Ampliar"][role="button"])';
    assert.equal(await page.$eval(magnify, (b) => b.getAttribute('aria-pressed')), 'true', name);
    // Answered as on a phone: digits on the on-screen keys, names on the
    // phone's keyboard. The race's question is wider than a portrait view.
    const prompts = [
      ['Pressione o nº e ENTER :', '1\r'], ['Digite seu nome:', 'Conceição\r'], ['Nome da sua equipe:', 'Equipe Azul\r'],
      ['Sua Escolha :', '1\r'], ['Deseja ir para a corrida ?', null],
    ];
    for (const [prompt, answer] of prompts) {
      await waitForText(page, prompt);
      await waitForKeyWait(page);
      await expectCursorReadable(page, `${name} at "${prompt}"`, 15);
      await expectTextInView(page, `${name} at "${prompt}"`);
      if (answer && /^[0-9]*\r$/.test(answer)) {
        await tapKeys(page, answer);
      } else if (answer) {
        await softKeyboard(page, answer.slice(0, -1));
        await tapKeys(page, '\r');
      }
    }
    // Off: the whole screen in view; the choice holds after a reload.
    await page.tap(magnify);
    assert.equal(await page.$eval(magnify, (b) => b.getAttribute('aria-pressed')), 'false');
    const whole = async () => page.evaluate(() => {
      const r = document.getElementById('grid').getBoundingClientRect();
      return r.left >= 0 && r.top >= 0 && r.right <= innerWidth + 0.5 && r.bottom <= innerHeight + 0.5;
    });
    assert.equal(await whole(), true, `${name}: the whole screen is not in view`);
    await reloadPage(page);
    await page.waitForSelector('[data-career="continue"]');
    assert.equal(await page.$eval(magnify, (b) => b.getAttribute('aria-pressed')), 'false');
    assert.equal(await whole(), true, `${name}: after a reload`);
    noErrors(page);
    await context.close();
  }
});

// Rewritten for the screen laid out for the hand, where the magnified view
// of before was panned by a drag: now nothing is out of view, so nothing
// scrolls, neither as the player types nor under a drag.
test('laid out for the hand, typing moves nothing, and a drag neither pans the screen nor answers', async () => {
  const context = await browser.createBrowserContext();
  const page = await openIn(context, { viewport: { width: 390, height: 844 }, touch: true, fast: 8 });
  await waitForText(page, 'Pressione o nº e ENTER :');
  await waitForKeyWait(page);
  const scrolled = () => page.evaluate(() => {
    const box = document.getElementById('screen');
    return { left: box.scrollLeft, top: box.scrollTop, scrolls: window.scrolls };
  });
  await page.evaluate(() => {
    window.scrolls = 0;
    document.getElementById('screen').addEventListener('scroll', () => { window.scrolls += 1; });
  });
  const echoed = (text) => page.waitForFunction((t) => window.kartovenza.screenText().split('\n')[21].trimEnd().endsWith(t),
    { polling: 20 }, text);
  assert.deepEqual(await scrolled(), { left: 0, top: 0, scrolls: 0 });
  await type(page, '1');
  await echoed(':1');
  await expectTextInView(page, 'while typing');
  // A drag over an option, slow and held: it moves nothing and is no tap.
  const option = await page.evaluate(() => {
    const line = [...document.querySelectorAll('#grid .line')].find((l) => l.textContent.includes('(3) - Sair'));
    const r = line.querySelector('.cells').getBoundingClientRect();
    return { x: r.left + 20, y: (r.top + r.bottom) / 2 };
  });
  await page.touchscreen.touchStart(option.x, option.y);
  for (let x = option.x + 5; x <= option.x + 60; x += 5) await page.touchscreen.touchMove(x, option.y);
  await new Promise((resolve) => setTimeout(resolve, 300));
  await page.touchscreen.touchEnd();
  await new Promise((resolve) => setTimeout(resolve, 300));
  assert.deepEqual(await scrolled(), { left: 0, top: 0, scrolls: 0 });
  assert.match(await rowOf(page, 22), /ENTER :1 *$/, 'the drag answered');
  await tapKeys(page, ['Backspace']);
  await echoed(':');
  await tapKeys(page, '1\r');
  await waitForText(page, 'Digite seu nome:');
  await waitForKeyWait(page);
  await expectTextInView(page, 'at the next prompt');
  noErrors(page);
  await context.close();
});

// Watches the screen at every frame while the game is not asking (a key
// wait, a pause): every word of it must be in view, at least 15 px tall.
// Rewritten for the screen laid out for the hand: the magnified view of
// before had only to show the text each change wrote anew.
const watchShownText = async (page) => {
  await installViewCheck(page);
  await page.evaluate(() => {
    const seen = { checks: 0, faults: [] };
    window.shownText = seen;
    const frame = () => {
      requestAnimationFrame(frame);
      const kind = window.kartovenza.waitKind();
      if (kind !== 'key' && kind !== 'pause') return;
      seen.checks += 1;
      const { faults } = window.viewCheck(15);
      if (faults.length > 0 && seen.faults.length < 5) seen.faults.push(faults.join('; '));
    };
    requestAnimationFrame(frame);
  });
};

test('laid out for the hand, the race\'s results, shown line by line with no prompt, are in view as they come; a tap goes on', async () => {
  for (const [name, viewport] of phones.filter(([, { width, height }]) => width < height)) {
    const context = await browser.createBrowserContext();
    const page = await openIn(context, { viewport, touch: true, fast: 8 });
    const toTheRace = [
      ['Pressione o nº e ENTER :', '1\r'], ['Digite seu nome:', 'Conceição\r'], ['Nome da sua equipe:', 'Equipe Azul\r'],
      ['Sua Escolha :', '1\r'], ['Deseja ir para a corrida ?', '1\r'], ['Quantas ?', '2\r'], ['Qual pneu ?', '1\r'],
    ];
    for (const [prompt, answer] of toTheRace) {
      await waitForText(page, prompt);
      await waitForKeyWait(page);
      await type(page, answer);
    }
    // The report, the prize and places, the standings: each shown a line at
    // a time, then a key wait that a tap ends.
    await waitForText(page, 'PRONTO !');
    await page.evaluate(() => setClockSpeed(4));
    await watchShownText(page);
    for (const last of ['PRONTO !', 'Tipo de Pneu', 'SEXTO   -> Dunmor', 'Ruko        0']) {
      await waitForText(page, last, 30000);
      await waitForKeyWait(page);
      assert.equal(await page.evaluate(() => window.kartovenza.waitKind()), 'key', `${name}: ${last}`);
      await page.tap('#grid');
    }
    await waitForText(page, 'Sua Escolha :');
    const seen = await page.evaluate(() => window.shownText);
    assert.deepEqual(seen.faults, [], `${name}: text shown out of view`);
    assert.ok(seen.checks >= 20, `${name}: ${seen.checks} changes seen`);
    noErrors(page);
    await context.close();
  }
});

test('with the window shrunk by a phone\'s keyboard, the cursor\'s row stays in view, drawn large', async () => {
  for (const [full, shrunk] of [[{ width: 844, height: 390 }, { width: 844, height: 234 }],
    [{ width: 390, height: 844 }, { width: 390, height: 506 }]]) {
    const context = await browser.createBrowserContext();
    // Even with "Ampliar" off.
    for (const whole of [false, true]) {
      const page = await openIn(context, { viewport: full, touch: true, fast: 8, whole });
      await type(page, '1\r');
      await waitForText(page, 'Digite seu nome:');
      await waitForKeyWait(page);
      await page.setViewport({ ...shrunk, hasTouch: true, isMobile: true, deviceScaleFactor: 3 });
      await new Promise((resolve) => setTimeout(resolve, 200));
      await expectCursorReadable(page, `${shrunk.width}x${shrunk.height}${whole ? ', Ampliar off' : ''}`, 12);
      await page.close();
    }
    await context.close();
  }
});

test('on touch the cursor is drawn, a tap ends a key wait and types nothing at a line input, each saying what a tap does', async () => {
  const context = await browser.createBrowserContext();
  const page = await openIn(context, { viewport: { width: 390, height: 844 }, touch: true, fast: 8 });
  // The keys stay where they are whatever the wait, said or not.
  const enterKey = () => page.$eval('#keys [data-key="Enter"]', (e) => e.getBoundingClientRect().top);
  await page.waitForFunction(() => window.kartovenza.waitKind() === 'pause', { polling: 20 });
  const enterAt = await enterKey();
  await waitForText(page, 'Pressione o nº e ENTER :');
  await waitForKeyWait(page);
  const hint = () => page.$eval('#type-hint', (e) => !e.hidden && e.offsetHeight > 0 && e.textContent);
  assert.equal(await hint(), 'Toque numa opção, ou na tela para digitar.');
  assert.equal(await enterKey(), enterAt, 'the keys moved as the line input began');
  // The help screen's "Pressione ENTER !" ends with a tap.
  await tapKeys(page, '2\r');
  await expectScreenBy(page, 'menus_help');
  await waitForKeyWait(page);
  assert.equal(await page.evaluate(() => window.kartovenza.waitKind()), 'key');
  assert.equal(await hint(), 'Toque para continuar');
  assert.equal(await enterKey(), enterAt, 'the keys moved as the key wait began');
  await page.tap('#grid');
  await waitForText(page, 'Pressione o nº e ENTER :');
  // At a line input a tap types nothing, and focuses the phone's field.
  await tapKeys(page, '1\r');
  await waitForText(page, 'Digite seu nome:');
  await waitForKeyWait(page);
  assert.equal(await hint(), 'Toque na tela para digitar.');
  assert.equal(await enterKey(), enterAt, 'the keys moved as the hint changed');
  const before = await describeScreen(page);
  await page.tap('#grid');
  await new Promise((resolve) => setTimeout(resolve, 200));
  assert.equal(await describeScreen(page), before);
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'typing');
  assert.equal(await page.$eval('#typing', (e) => e.getAttribute('autocapitalize')), 'words');
  // The cursor as the terminal draws it: an underline, a lower half in insert mode.
  const { row, col } = await page.evaluate(() => window.kartovenza.cursor());
  assert.deepEqual([row, col], [5, 22]);
  const underline = await cursorView(page);
  assert.equal(underline.shown, true);
  assert.equal(underline.half, false);
  await press(page, 'Insert');
  await page.waitForFunction(() => document.getElementById('cursor').classList.contains('half'), { polling: 20 });
  noErrors(page);
  await context.close();
});

test('on a phone Ctrl+C stands apart from Enter, Backspace and the digits; a returning player sees Continuar at once', async () => {
  const context = await browser.createBrowserContext();
  for (const [name, viewport] of phones) {
    const page = await openIn(context, { viewport, touch: true });
    const boxes = await page.$$eval('#keys button', (buttons) => buttons.map((b) => {
      const r = b.getBoundingClientRect();
      return { label: b.textContent, left: r.left, top: r.top, right: r.right, bottom: r.bottom };
    }));
    const ctrlC = boxes.find((b) => b.label === 'Ctrl+C');
    for (const other of boxes.filter((b) => /^([0-9]|Enter|Backspace)$/.test(b.label))) {
      const dx = Math.max(0, other.left - ctrlC.right, ctrlC.left - other.right);
      const dy = Math.max(0, other.top - ctrlC.bottom, ctrlC.top - other.bottom);
      assert.ok(Math.hypot(dx, dy) >= 16, `${name}: Ctrl+C is ${Math.hypot(dx, dy)} px from ${other.label}`);
    }
    await page.close();
  }
  // A saved career: the offer stands in view as the page opens, easy to tap.
  const page = await openIn(context, { viewport: phones[0][1], touch: true });
  await toMainMenu(page);
  for (const [name, viewport] of phones) {
    await page.setViewport({ ...viewport, hasTouch: true, isMobile: true, deviceScaleFactor: 3 });
    await reloadPage(page);
    await page.waitForSelector('[data-career="continue"]');
    for (const choice of ['continue', 'new']) {
      const box = await page.$eval(`[data-career="${choice}"]`, (b) => b.getBoundingClientRect().toJSON());
      assert.ok(box.height >= 44, `${name}: ${choice} is ${box.height} px tall`);
      assert.ok(within(box, { left: 0, top: 0, right: viewport.width, bottom: viewport.height }), `${name}: ${choice} is out of view`);
    }
  }
  await context.close();
});

// Every button and switch of the page in a finger's reach on a phone, held
// upright or turned: at least 44 px tall, at least 16 px from Ctrl+C, and, scrolled
// into the panel's view, the one a tap at its middle reaches; a key tapped
// is not left highlighted.
test('on a phone every button and switch is a finger tall, apart from Ctrl+C, and answers a tap; a tapped key is not left lit', async () => {
  const context = await browser.createBrowserContext();
  const held = [['360x640', { width: 360, height: 640 }], ['390x844', { width: 390, height: 844 }],
    ['844x390', { width: 844, height: 390 }]];
  for (const [name, viewport] of held) {
    const page = await openIn(context, { viewport, touch: true });
    await waitForText(page, 'Pressione o nº e ENTER :', 20000);
    // Every line of the panel shown, the keep note and the folded help too.
    await page.evaluate(() => {
      for (const hidden of document.querySelectorAll('#panel [hidden]:not(input)')) hidden.hidden = false;
    });
    const switches = await page.$$eval('#panel button, #panel summary', (all) => all
      .filter((element) => element.getClientRects().length > 0)
      .map((element) => {
        const r = element.getBoundingClientRect();
        return { label: element.textContent.trim(), left: r.left, top: r.top, right: r.right, bottom: r.bottom };
      }));
    assert.ok(switches.length >= 20, `${name}: ${switches.map((s) => s.label)}`);
    const ctrlC = switches.find((s) => s.label === 'Ctrl+C');
    for (const one of switches) {
      assert.ok(one.bottom - one.top >= 44, `${name}: "${one.label}" is ${one.bottom - one.top} px tall`);
      if (one === ctrlC) continue;
      const dx = Math.max(0, one.left - ctrlC.right, ctrlC.left - one.right);
      const dy = Math.max(0, one.top - ctrlC.bottom, ctrlC.top - one.bottom);
      assert.ok(Math.hypot(dx, dy) >= 16, `${name}: Ctrl+C is ${Math.hypot(dx, dy)} px from "${one.label}"`);
    }
    const reached = await page.$$eval('#panel button, #panel summary', (all) => all
      .filter((element) => element.getClientRects().length > 0)
      .map((element) => {
        element.scrollIntoView({ block: 'nearest' });
        const r = element.getBoundingClientRect();
        const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
        return [element.textContent.trim(), element.contains(hit), r.top >= 0 && r.bottom <= innerHeight];
      }));
    for (const [label, hit, inView] of reached) {
      assert.ok(hit && inView, `${name}: a tap on "${label}" reaches ${hit ? 'it' : 'another'} (${inView ? 'in' : 'out of'} view)`);
    }
    await page.tap('::-p-aria([name="1"][role="button"])');
    const colour = await page.$eval('#keys [data-key="1"]', (key) => getComputedStyle(key).backgroundColor);
    const idle = await page.$eval('#keys [data-key="2"]', (key) => getComputedStyle(key).backgroundColor);
    assert.equal(colour, idle, `${name}: a tapped key stays highlighted`);
    await page.close();
  }
  await context.close();
});

// The contrast of a colour against black, as WCAG reckons it.
const contrastOnBlack = (rgb) => {
  const [r, g, b] = rgb.match(/\d+/g).slice(0, 3).map((v) => {
    const c = Number(v) / 255;
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  });
  return (0.2126 * r + 0.7152 * g + 0.0722 * b + 0.05) / 0.05;
};

test('"Alto contraste" raises every text of the screen to 4.5:1, and is kept; off, the colours are the exact ones', async () => {
  const context = await browser.createBrowserContext();
  const page = await openIn(context, { fast: 8 });
  await waitForText(page, 'Pressione o nº e ENTER :');
  const cga = ['000000', '0000aa', '00aa00', '00aaaa', 'aa0000', 'aa00aa', 'aa5500', 'aaaaaa',
    '555555', '5555ff', '55ff55', '55ffff', 'ff5555', 'ff55ff', 'ffff55', 'ffffff'];
  // Every colour class the page has, drawn on the screen's black.
  const colours = () => page.evaluate(() => {
    const probe = document.createElement('span');
    document.getElementById('grid').append(probe);
    const seen = [];
    for (let n = 0; n < 16; ++n) {
      probe.className = `f${n}`;
      seen.push(getComputedStyle(probe).color);
    }
    probe.remove();
    return seen;
  });
  const hex = (rgb) => rgb.match(/\d+/g).slice(0, 3).map((v) => Number(v).toString(16).padStart(2, '0')).join('');
  assert.deepEqual((await colours()).map(hex), cga);
  const button = '::-p-aria([name="Alto contraste"][role="button"])';
  assert.equal(await page.$eval(button, (b) => b.getAttribute('aria-pressed')), 'false');
  await page.click(button);
  assert.equal(await page.$eval(button, (b) => b.getAttribute('aria-pressed')), 'true');
  // Black on black is never written; every other colour reads.
  for (const [n, colour] of (await colours()).entries()) {
    assert.ok(contrastOnBlack(colour) >= 4.5, `colour ${n} (${colour}): ${contrastOnBlack(colour).toFixed(2)}:1`);
  }
  await expectScreen(page, 'menus_title');  // the same screen, the same colour numbers
  await reloadPage(page);
  assert.equal(await page.$eval(button, (b) => b.getAttribute('aria-pressed')), 'true');
  noErrors(page);
  await context.close();
});

test('the screen reader hears each changed row in screen order, without the drawing; one field, named in Portuguese', async () => {
  const context = await browser.createBrowserContext();
  const page = await openIn(context, { fast: 8 });
  // On from the start, as a player who turned it on in an earlier visit.
  await page.evaluate(() => localStorage.setItem('kartovenza.screenReader', '1'));
  await reloadPage(page);
  await waitForText(page, 'Pressione o nº e ENTER :');
  await waitForKeyWait(page);
  const heard = () => page.$$eval('#spoken p', (said) => said.map((p) => p.textContent).join('\n'));
  const inOrder = (text, lines) => {
    let at = -1;
    for (const line of lines) {
      const found = text.indexOf(line, at + 1);
      assert.ok(found > at, `"${line}" is not heard after what comes before it:\n${text}`);
      at = found;
    }
  };
  const title = await heard();
  inOrder(title, ['KARTOVENZA - Temporada 2002 - Versão 1.5', '(1) - Iniciar', '(2) - Ajuda', '(3) - Sair',
    'Pressione o nº e ENTER :']);
  assert.doesNotMatch(title, /@/);
  await type(page, '1\r');
  await waitForText(page, 'Digite seu nome:');
  await waitForKeyWait(page);
  await type(page, 'Conceição\r');
  await waitForText(page, 'Nome da sua equipe:');
  await waitForKeyWait(page);
  await type(page, 'Equipe Azul\r');
  await waitForMainMenu(page);
  const menu = (await heard()).slice(title.length);
  inOrder(menu, ['Manager Conceição', 'Equipe Equipe Azul', '(1) - CORRIDA         Dinheiro            225000',
    '(2) - EQUIPE', '(3) - SAIR            Temporada           2002', 'Pole Positions :    0', 'Sua Escolha :']);
  assert.doesNotMatch(menu, /@|PNEUSDinheiro|SairPressione/);
  // One field takes the keys, and every name the page gives is Portuguese.
  const session = await page.createCDPSession();
  const { nodes } = await session.send('Accessibility.getFullAXTree');
  const fields = nodes.filter((n) => !n.ignored && n.role?.value === 'textbox');
  assert.deepEqual(fields.map((n) => n.name?.value), ['Entrada do jogo']);
  assert.equal(nodes.some((n) => /Terminal input/i.test(String(n.name?.value ?? ''))), false);
  noErrors(page);
  await context.close();
});

// The page's own files first: the font beside the page's start (page.js
// and the file of modules it shares with the rest, play.js); then, once
// the start runs, the game's two files and play.js at once; each once.
test('the font is asked for beside the page\'s start, the game\'s code with the rest of the page, and each once', async () => {
  const events = [];
  const page = await openPage(browser, server.url, {
    listen: (opened) => {
      opened.on('request', (r) => events.push(`ask ${new URL(r.url()).pathname}`));
      opened.on('requestfinished', (r) => events.push(`got ${new URL(r.url()).pathname}`));
    },
  });
  await waitForText(page, 'Apresenta');
  const at = (event) => events.indexOf(event);
  const shared = events.find((e) => /^ask \/shared-\w+\.js$/.test(e))?.slice(4);
  assert.ok(shared, events.join(', '));
  const together = (files) => {
    const asked = Math.max(...files.map((file) => at(`ask ${file}`)));
    assert.ok(files.every((file) => at(`ask ${file}`) >= 0), events.join(', '));
    assert.ok(asked < Math.min(...files.map((file) => at(`got ${file}`))), `one after the other: ${events.join(', ')}`);
  };
  together(['/mono.woff2', '/page.js', shared]);
  together(['/game.js', '/game.wasm', '/play.js']);
  assert.ok(at('got /page.js') < at('ask /play.js'), events.join(', '));
  for (const file of ['/game.wasm', '/mono.woff2', '/game.js', '/page.js', '/play.js', shared]) {
    assert.equal(events.filter((e) => e === `ask ${file}`).length, 1, `${file} is asked for twice`);
  }
  await page.close();
});

// On a first visit the opening's first screen comes with the page, while
// the game's code is still on its way (held here until release(); with
// play.js, the rest of the page's script, where withRest); the game takes
// over from it.
async function openWithTheCodeHeld({ withRest = false, viewport = null } = {}) {
  const held = [];
  let holding = true;
  const holds = withRest ? /\/(game\.(js|wasm)|play\.js)$/ : /\/game\.(js|wasm)$/;
  const page = await openPage(browser, server.url, {
    fixedClock: false,
    viewport,
    listen: async (opened) => {
      await opened.setRequestInterception(true);
      opened.on('request', (r) => {
        if (holding && holds.test(new URL(r.url()).pathname)) held.push(r);
        else r.continue();
      });
    },
  });
  await expectScreen(page, 'menus_logo');
  assert.equal(held.length, withRest ? 3 : 2, 'the game\'s code came before its first screen');
  const release = () => {
    holding = false;
    for (const request of held) request.continue();
  };
  return { page, release };
}

test('the first screen comes before the game\'s code, and its pause counts from the frame the player saw', async () => {
  const { page, release } = await openWithTheCodeHeld();
  const logoAt = Date.now();
  await new Promise((resolve) => setTimeout(resolve, 2500));
  await expectScreen(page, 'menus_logo');
  const released = Date.now();
  release();
  // The logo's 2 s ran while the code came: the game goes on at once.
  await waitForText(page, 'Apresenta', 5000);
  assert.ok(Date.now() - released < 1500, `the logo stayed ${Date.now() - logoAt} ms, ${Date.now() - released} after the code`);
  await page.close();
});

// Help, asked for at the title menu before the game could read it: typed,
// or tapped on the page's keys on a phone, before the game's code came,
// and before the rest of the page's script too.
const phone = { width: 390, height: 844, hasTouch: true, isMobile: true, deviceScaleFactor: 3 };
for (const [how, before, held, keys] of [
  ['typed', 'the game\'s code', {}, (page) => type(page, '2\r')],
  ['typed', 'the game\'s code and the rest of the page\'s script', { withRest: true }, (page) => type(page, '2\r')],
  ['tapped on a phone', 'the rest of the page\'s script', { withRest: true, viewport: phone },
    async (page) => {
      await page.tap('[data-key="2"]');
      await page.tap('[data-key="Enter"]');
    }],
]) {
  test(`keys ${how} before ${before} came are the game's first, in their order`, async () => {
    const { page, release } = await openWithTheCodeHeld(held);
    await keys(page);
    release();
    await expectScreenBy(page, 'menus_help');
    await page.close();
  });
}
