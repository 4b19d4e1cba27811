// The page in a player's hand, in headless Chromium on two portrait phones
// (touch, 3 device pixels to the CSS px): every screen whole in view, menus
// answered by a tap on an option, pauses and key waits ended by a tap that
// types nothing, the page's keys giving way to the phone's keyboard, and
// the reader hearing every prompt.
//
// Usage: node --test web/test/hand.test.mjs   (web/test/run builds the page
// first; the page's folder is KART_WEB_PAGE)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  fastClockScript, startServer, launchBrowser, openPage, consoleErrors, waitForText, waitForKeyWait,
  textOutOfView, describeScreen, goldenNames, drawGolden,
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

const phones = [['360x640', { width: 360, height: 640 }], ['390x844', { width: 390, height: 844 }]];

// A page on a phone, its clock at `speed` (pauses that many times shorter);
// script runs before the page's own.
async function openPhone(viewport, { speed = 8, script = '' } = {}) {
  const page = await openPage(browser, server.url, {
    viewport: { ...viewport, hasTouch: true, isMobile: true, deviceScaleFactor: 3 },
    script: `${fastClockScript(speed)}\n${script}`,
    listen: (page) => { page.errors = consoleErrors(page); },
  });
  return page;
}
const noErrors = (page) => assert.deepEqual(page.errors, [], 'console errors');
const rowsOf = (page) => page.evaluate(() => window.kartovenza.screenText().split('\n'));
const kind = (page) => page.evaluate(() => window.kartovenza.waitKind());
const settle = (ms = 300) => new Promise((resolve) => setTimeout(resolve, ms));

// The middle of the first `text` on the screen's lines, in CSS px.
async function pointAt(page, text) {
  const point = await page.evaluate((wanted) => {
    for (const cells of document.querySelectorAll('#grid .line .cells')) {
      const at = cells.textContent.indexOf(wanted);
      if (at < 0) continue;
      const range = document.createRange();
      let seen = 0;
      for (const run of cells.children) {
        const node = run.firstChild;
        const size = run.textContent.length;
        if (seen <= at && at < seen + size) range.setStart(node, at - seen);
        if (seen < at + wanted.length && at + wanted.length <= seen + size) range.setEnd(node, at + wanted.length - seen);
        seen += size;
      }
      const r = range.getBoundingClientRect();
      return { x: (r.left + r.right) / 2, y: (r.top + r.bottom) / 2 };
    }
    return null;
  }, text);
  assert.ok(point, `"${text}" is not on the screen`);
  return point;
}
const tapText = async (page, text) => {
  const { x, y } = await pointAt(page, text);
  await page.touchscreen.tap(x, y);
};
// A tap on a part of the screen with no text: under the last line.
const tapBlank = async (page) => {
  const { x, y } = await page.evaluate(() => {
    const box = document.getElementById('screen').getBoundingClientRect();
    return { x: box.left + box.width / 2, y: box.bottom - 6 };
  });
  await page.touchscreen.tap(x, y);
};
const tapKey = (page, name) => page.tap(`::-p-aria([name="${name}"][role="button"])`);

// A name typed on the phone's own keyboard, as a composition committed,
// then its Enter.
async function phoneKeyboard(page, word) {
  const session = await page.createCDPSession();
  await tapBlank(page);
  await session.send('Input.imeSetComposition', { text: word, selectionStart: word.length, selectionEnd: word.length });
  await session.send('Input.insertText', { text: word });
  await waitForText(page, word);
  await session.send('Input.dispatchKeyEvent',
    { type: 'rawKeyDown', key: 'Unidentified', windowsVirtualKeyCode: 229, commands: ['insertNewline'] });
  await session.send('Input.dispatchKeyEvent', { type: 'keyUp', key: 'Unidentified', windowsVirtualKeyCode: 229 });
  await session.detach();
}

async function expectAllInView(page, label) {
  const { faults } = await textOutOfView(page, 15);
  assert.deepEqual(faults, [], `${label}: text out of view or under 15 px`);
  const cursor = await page.evaluate(() => {
    const mark = document.getElementById('cursor');
    if (mark.hidden) return null;
    const r = mark.getBoundingClientRect();
    const box = document.getElementById('screen').getBoundingClientRect();
    const { row } = window.kartovenza.cursor();
    // The line the cursor stands on shows its row.
    const under = document.elementsFromPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2)
      .find((e) => e.classList?.contains('line'));
    return { inBox: r.top >= box.top - 0.5 && r.bottom <= box.bottom + 0.5 && r.left >= box.left - 0.5 && r.right <= box.right + 0.5,
      row, lineRow: Number(under?.dataset.row) };
  });
  if (cursor) {
    assert.ok(cursor.inBox, `${label}: the cursor is out of view`);
    assert.equal(cursor.lineRow, cursor.row, `${label}: the cursor stands on another row's line`);
  }
}

// A whole game as a player holding a phone plays it: the names on the
// phone's keyboard, every menu answered by a tap on the option read there,
// every key wait ended by a tap; at each wait the screen's every word in
// view. Each step: the text to wait for, then what is done: a name, an
// option's text to tap, or null for a tap anywhere at a key wait.
const tappedGame = [
  ['Pressione o nº e ENTER :', { tap: '(1) - Iniciar' }],
  ['Digite seu nome:', { name: 'Conceição' }],
  ['Nome da sua equipe:', { name: 'Equipe Azul' }],
  ['Sua Escolha :', { tap: 'EQUIPE' }],
  ['Digite o nº de sua escolha :', { tap: 'Comprar Peças' }],
  ['Digite o nº do item :', { tap: '(70.000)' }],  // Bridgestone, by its price
  ['Dinheiro :  155000', { tap: 'VOLTAR TELA ANTERIOR' }],
  ['Digite o nº de sua escolha :', { tap: '(4) - Voltar' }],
  ['Sua Escolha :', { tap: 'CORRIDA' }],
  ['Deseja ir para a corrida ?', { tap: 'SIM' }],
  ['Quantas ?', { tap: 'Duas' }],
  ['Qual pneu ?', { tap: 'Liso' }],
  ['PRONTO !', { wait: true }],
  ['Tipo de Pneu :', { wait: true }],
  ['SEXTO   ->', { wait: true }],
  ['CLASSIFICAÇÃO', { wait: true }],
  ['Sua Escolha :', null],
];

test('a whole game played with taps on options and waits, every screen whole in view on a portrait phone', async () => {
  for (const [name, viewport] of phones) {
    const page = await openPhone(viewport);
    let smallest = Infinity;
    for (const [text, step] of tappedGame) {
      await waitForText(page, text, 30000);
      await waitForKeyWait(page, 30000);
      await expectAllInView(page, `${name} at "${text}"`);
      smallest = Math.min(smallest, (await textOutOfView(page)).smallest ?? Infinity);
      if (step?.name) await phoneKeyboard(page, step.name);
      else if (step?.tap) await tapText(page, step.tap);
      else if (step?.wait) {
        assert.equal(await kind(page), 'key', `${name}: "${text}" waits for a key`);
        await tapBlank(page);
      }
    }
    // The purchase shows in the main menu's money, in view.
    assert.ok((await rowsOf(page)).some((row) => /Dinheiro +\d+/.test(row)));
    assert.ok(smallest >= 15, `${name}: text ${smallest} px tall`);
    noErrors(page);
    await page.close();
  }
});

// The longest names the game takes, 255 characters each.
const longName = (start) => `${start} `.repeat(40).slice(0, 255);

test('the longest names, the hidden catalogue\'s shop and every golden screen in view at once on a portrait phone', async () => {
  for (const [name, viewport] of phones) {
    const page = await openPhone(viewport);
    await waitForText(page, 'Pressione o nº e ENTER :');
    await waitForKeyWait(page);
    await page.keyboard.type('1\r');
    const manager = longName('Ana Maria da Conceição');
    const team = longName('Escuderia Ventania');
    await waitForText(page, 'Digite seu nome:');
    await page.keyboard.type(`${manager}\r`);
    await waitForText(page, 'Nome da sua equipe:');
    await waitForKeyWait(page);
    await expectAllInView(page, `${name} with the longest manager's name`);
    await page.keyboard.type(`${team}\r`);
    await waitForText(page, 'Sua Escolha :');
    await waitForKeyWait(page);
    await expectAllInView(page, `${name}: the main menu of the longest names`);
    await page.close();
  }
  // Every golden screen, drawn into the page as the game draws it: the
  // hidden catalogue's shop among them.
  for (const [name, viewport] of phones) {
    const page = await openPhone(viewport);
    await waitForText(page, 'Pressione o nº e ENTER :');
    for (const screen of goldenNames) {
      await drawGolden(page, screen);
      await expectAllInView(page, `${name}: ${screen}`);
    }
    await page.close();
  }
});

test('a tap on an option answers it, in place of what was typed, once; a tap on a blank part types nothing', async () => {
  const page = await openPhone(phones[1][1]);
  await waitForText(page, 'Pressione o nº e ENTER :');
  await waitForKeyWait(page);
  // On a blank part: nothing typed, and the phone's keyboard comes.
  const before = await describeScreen(page);
  await tapBlank(page);
  await settle();
  assert.equal(await describeScreen(page), before);
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'typing');
  // On an option, after a 3 was typed: the option's number alone answers.
  await tapKey(page, '3');
  await waitForText(page, 'ENTER :3');
  await tapText(page, 'Ajuda');
  await waitForText(page, 'Pressione ENTER !');
  await waitForKeyWait(page);
  await tapBlank(page);
  await waitForText(page, 'Pressione o nº e ENTER :');
  await waitForKeyWait(page);
  // Two taps in one go: the first answers, the second, before the next
  // screen, answers nothing.
  const { x, y } = await pointAt(page, 'Iniciar');
  await page.evaluate((x, y) => {
    const target = document.elementFromPoint(x, y);
    for (let i = 0; i < 2; ++i) target.dispatchEvent(new MouseEvent('click', { bubbles: true, clientX: x, clientY: y }));
  }, x, y);
  await waitForText(page, 'Digite seu nome:');
  await waitForKeyWait(page);
  await settle();
  assert.match((await rowsOf(page)).find((row) => row.includes('Digite seu nome:')), /Digite seu nome: *$/);
  noErrors(page);
  await page.close();
});

test('a tap during a pause ends it and answers nothing; the page\'s Enter during a pause ends it and answers the next question', async () => {
  const page = await openPhone(phones[0][1], { speed: 0.05 });  // the opening's pauses last 40 s and 60 s
  await waitForText(page, '@@ @  @@ @@');
  assert.equal(await kind(page), 'pause');
  assert.equal(await page.$eval('#type-hint', (e) => !e.hidden && e.textContent), 'Toque para continuar');
  await tapBlank(page);
  await waitForText(page, 'Apresenta', 5000);
  await tapBlank(page);
  await waitForText(page, 'Pressione o nº e ENTER :', 5000);
  await waitForKeyWait(page);
  await settle();
  assert.match((await rowsOf(page)).find((row) => row.includes('ENTER :')), /ENTER : *$/, 'the tap answered the title');
  assert.equal(await kind(page), 'line');
  await page.close();

  // The page's keys keep the key rule: a 2 ends the logo's pause, an
  // Enter the presentation's, and both answer the title: its help shows.
  const keys = await openPhone(phones[0][1], { speed: 0.05 });
  await waitForText(keys, '@@ @  @@ @@');
  await tapKey(keys, '2');
  await waitForText(keys, 'Apresenta', 5000);
  await tapKey(keys, 'Enter');
  await waitForText(keys, 'Bem vindo ao mundo da F1!', 5000);
  noErrors(keys);
  await keys.close();
});

test('with the phone\'s keyboard up the page\'s keys give way, the question and its options stay in view, and come back for a number', async () => {
  const page = await openPhone(phones[0][1]);
  await waitForText(page, 'Pressione o nº e ENTER :');
  await waitForKeyWait(page);
  await page.keyboard.type('1\r');
  await waitForText(page, 'Digite seu nome:');
  await waitForKeyWait(page);
  const keysShown = () => page.$eval('#keys', (e) => e.offsetHeight > 0);
  const keyboardUp = async (up) => {
    await page.setViewport({ width: 360, height: up ? 340 : 640, hasTouch: true, isMobile: true, deviceScaleFactor: 3 });
    await settle(200);
  };
  await tapBlank(page);
  await keyboardUp(true);
  assert.equal(await keysShown(), false, 'the keys stay under the phone\'s keyboard');
  await expectAllInView(page, 'the name with the keyboard up');
  await phoneKeyboard(page, 'Conceição');
  await waitForText(page, 'Nome da sua equipe:');
  await waitForKeyWait(page);
  await expectAllInView(page, 'the team\'s name with the keyboard up');
  await phoneKeyboard(page, 'Equipe Azul');
  // The main menu asks for a number: the page puts the phone's keyboard
  // down, and the keys come.
  await waitForText(page, 'Sua Escolha :');
  await waitForKeyWait(page);
  assert.notEqual(await page.evaluate(() => document.activeElement?.id), 'typing', 'the phone\'s keyboard stays up');
  await keyboardUp(false);
  assert.equal(await keysShown(), true, 'the keys did not come back');
  await expectAllInView(page, 'the main menu, the keyboard down');
  // Opened again at the main menu: its question and options in view above it.
  await tapBlank(page);
  await keyboardUp(true);
  assert.equal(await keysShown(), false);
  await expectAllInView(page, 'the main menu with the keyboard up');
  noErrors(page);
  await page.close();
});

// Where the browser refuses to keep the page's storage, the line that says
// "Baixar carreira" keeps a copy comes at the first save: on a small phone
// held upright it takes the line of what a tap does, and every key of the
// page stays in view.
test('the note that a download keeps a copy leaves every key of the page in view on a portrait phone', async () => {
  for (const [name, viewport] of phones) {
    const page = await openPhone(viewport, {
      script: 'navigator.storage.persisted = navigator.storage.persist = async () => false;',
    });
    for (const [text, step] of tappedGame.slice(0, 3)) {
      await waitForText(page, text, 30000);
      await waitForKeyWait(page, 30000);
      if (step.name) await phoneKeyboard(page, step.name);
      else await tapText(page, step.tap);
    }
    await waitForText(page, 'Sua Escolha :', 30000);
    await page.waitForFunction(() => !document.getElementById('keep-note').hidden);
    await page.evaluate(() => document.activeElement.blur());
    await settle();
    const cut = await page.evaluate(() => {
      const bottom = window.visualViewport.height;
      return [...document.querySelectorAll('#keys button.touch'), document.getElementById('keep-note')]
        .filter((e) => { const r = e.getBoundingClientRect(); return r.top < 0 || r.bottom > bottom + 0.5; })
        .map((e) => e.textContent.trim().slice(0, 20));
    });
    assert.deepEqual(cut, [], `${name}: out of view with the note shown`);
    await expectAllInView(page, `${name} with the note shown`);
    noErrors(page);
    await page.close();
  }
});

test('the reader hears every prompt, also one alone after an Enter; the rows are a list, with no node for a blank', async () => {
  const page = await openPhone(phones[1][1], { script: "localStorage.setItem('kartovenza.screenReader', '1');" });
  await waitForText(page, 'Pressione o nº e ENTER :');
  await waitForKeyWait(page);
  await page.keyboard.type('1\r');
  await waitForText(page, 'Digite seu nome:');
  await waitForKeyWait(page);
  await page.keyboard.type('Conceição');
  await waitForText(page, 'Digite seu nome: Conceição');
  await page.keyboard.press('Enter');
  await waitForText(page, 'Nome da sua equipe:');
  await page.waitForFunction(() => [...document.querySelectorAll('#spoken p')].some((p) => p.textContent === 'Nome da sua equipe:'),
    { polling: 20, timeout: 5000 });
  const session = await page.createCDPSession();
  const { nodes } = await session.send('Accessibility.getFullAXTree');
  const shown = nodes.filter((node) => !node.ignored);
  const list = shown.find((node) => node.role?.value === 'list' && node.name?.value === 'Tela do jogo');
  assert.ok(list, 'the screen is no list');
  const items = shown.filter((node) => node.role?.value === 'listitem');
  assert.equal(items.length, 2, 'the two rows of text, as two lines');
  const texts = shown.filter((node) => node.role?.value === 'StaticText').map((node) => node.name?.value ?? '');
  assert.ok(texts.some((text) => text.includes('Nome da sua equipe:')));
  assert.deepEqual(texts.filter((text) => text.trim() === '' && text !== ''), [], 'a node for a blank');
  noErrors(page);
  await page.close();
});
