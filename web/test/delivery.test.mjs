// How the page reaches a browser: kartovenza.html played from disk, loading
// nothing but itself; the served page without a console error, with its
// manifest and icon, offline after a first visit, and replaced by a new
// build; the compressed copies and what web/serve sends; and the same in
// Firefox ESR.
//
// Usage: node --test web/test/delivery.test.mjs   (web/test/run builds the page first; the
// page's folder is KART_WEB_PAGE)
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { cpSync, existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { brotliCompressSync, brotliDecompressSync, gunzipSync, gzipSync } from 'node:zlib';
import {
  repo, startServer, launchBrowser, launchFirefox, launchWebKit, openPage, consoleErrors, expectScreenBy, playAnswers,
} from './support.mjs';

const folder = process.env.KART_WEB_PAGE;
const oneFile = pathToFileURL(join(folder, 'kartovenza.html')).href;

// From the opening to the main menu, every screen on the way compared with
// the native tests' golden screens.
async function playToMainMenu(page) {
  await expectScreenBy(page, 'menus_logo');
  await expectScreenBy(page, 'menus_presentation');
  await playAnswers(page, [
    ['1\r', 'menus_title'], ['Conceição\r', { text: 'Digite seu nome:' }],
    ['Equipe Azul\r', { text: 'Nome da sua equipe:' }],
  ]);
  await expectScreenBy(page, 'menus_main');
}

// What a page asks for beyond data: URLs, and what it says in its console
// as errors.
function watch(page) {
  const seen = { requests: [], errors: consoleErrors(page), responses: [] };
  page.on('request', (r) => { if (!r.url().startsWith('data:')) seen.requests.push(r.url()); });
  page.on('response', (r) => seen.responses.push(r));
  return seen;
}

async function openWatched(browser, url) {
  let seen;
  const page = await openPage(browser, url, { listen: (p) => { seen = watch(p); } });
  return { page, seen };
}

const waitForWorker = (page) => page.waitForFunction(() => navigator.serviceWorker.controller !== null,
  { timeout: 30000, polling: 100 });
const versionOf = (dir) => readFileSync(join(dir, 'sw.js'), 'utf8').match(/^const version = '(\w+)';/)[1];

// A copy of the page in a folder of its own, served apart, for the tests
// that stop the server or change the files.
async function servedCopy() {
  const dir = mkdtempSync(join(tmpdir(), 'kartovenza-page-'));
  cpSync(folder, dir, { recursive: true });
  const server = await startServer(dir);
  return { dir, server, close: () => { server.close(); rmSync(dir, { recursive: true, force: true }); } };
}

// A browser and the page's server, for the tests of a describe block.
function withBrowser(launch) {
  const held = {};
  before(async () => {
    held.server = await startServer(folder);
    held.browser = await launch();
  });
  after(async () => {
    await held.browser?.close();
    held.server?.close();
  });
  return held;
}

describe('in Chromium', () => {
  const held = withBrowser(launchBrowser);

  test('kartovenza.html plays from disk to the main menu, loading nothing but itself', async () => {
    // Any request for another file is refused, so the page cannot play on
    // something it fetched.
    let seen;
    const page = await openPage(held.browser, oneFile, {
      listen: async (p) => {
        seen = watch(p);
        await p.setRequestInterception(true);
        p.on('request', (r) => (r.url() === oneFile || r.url().startsWith('data:') ? r.continue() : r.abort()));
      },
    });
    await playToMainMenu(page);
    assert.deepEqual(seen.requests, [oneFile]);
    assert.deepEqual(seen.errors, []);
    // The career is kept on file:// too.
    assert.match(await page.evaluate(() => localStorage.getItem('kartovenza.career')), /^Kartovenza career/);
    await page.close();
  });

  test('index.html opened from disk says to open kartovenza.html', async () => {
    const page = await held.browser.newPage();
    await page.goto(pathToFileURL(join(folder, 'index.html')).href);
    await page.waitForFunction(() => document.getElementById('status').textContent.includes('kartovenza.html'));
    await page.close();
  });

  test('the served page finds every file, logs no error, and its manifest makes it installable', async () => {
    // In the browser's own profile: a page of a context of its own is
    // private, and private pages are never installable.
    const page = await held.browser.newPage();
    const seen = watch(page);
    await page.goto(held.server.url);
    await expectScreenBy(page, 'menus_title');
    await waitForWorker(page);
    assert.deepEqual(seen.errors, []);
    assert.deepEqual(seen.responses.filter((r) => r.status() >= 400).map((r) => r.url()), []);
    const icon = await page.$eval('link[rel="icon"]', (link) => link.href);
    assert.equal((await fetch(icon)).status, 200);
    const session = await page.createCDPSession();
    const { url, errors, data } = await session.send('Page.getAppManifest');
    assert.deepEqual(errors, [], url);
    const manifest = JSON.parse(data);
    assert.equal(manifest.display, 'standalone');
    assert.deepEqual(manifest.icons.map((icon) => icon.sizes).sort(), ['192x192', '512x512', 'any']);
    assert.equal(manifest.theme_color, '#000000');
    for (const { src } of manifest.icons) assert.equal((await fetch(new URL(src, url))).status, 200, src);
    const { installabilityErrors } = await session.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
    await page.close();
  });

  test('after a first visit the page plays offline, every file from its worker', async () => {
    const copy = await servedCopy();
    try {
      const { page, seen } = await openWatched(held.browser, copy.server.url);
      await waitForWorker(page);
      copy.server.close();
      await page.setOfflineMode(true);
      seen.responses.length = 0;
      await page.reload();
      await playToMainMenu(page);
      assert.notEqual(seen.responses.length, 0);
      assert.deepEqual(seen.responses.filter((r) => !r.fromServiceWorker()).map((r) => r.url()), []);
      await page.close();
    } finally {
      copy.close();
    }
  });

  test('a new build is a new version: its worker takes over and the old cache goes', async () => {
    const copy = await servedCopy();
    try {
      const page = await openPage(held.browser, copy.server.url);
      await waitForWorker(page);
      const cacheNames = () => page.evaluate(() => caches.keys());
      const old = versionOf(copy.dir);
      assert.deepEqual(await cacheNames(), [`kartovenza-${old}`]);

      const deliver = () => execFileSync('node', [join(repo, 'web', 'tools', 'deliver.mjs'), copy.dir]);
      deliver();
      assert.equal(versionOf(copy.dir), old, 'the same files give the same version');
      const index = join(copy.dir, 'index.html');
      writeFileSync(index, readFileSync(index, 'utf8').replace('<title>Kartovenza</title>', '<title>Kartovenza 2</title>'));
      deliver();
      const version = versionOf(copy.dir);
      assert.notEqual(version, old);

      await page.reload();
      await page.waitForFunction((name) => caches.keys().then((names) => names.join() === name),
        { timeout: 30000, polling: 100 }, `kartovenza-${version}`);
      await page.reload();
      assert.equal(await page.title(), 'Kartovenza 2');
      await page.close();
    } finally {
      copy.close();
    }
  });
});

// web/build copies the page's modules into a folder that may hold an
// earlier build: its shared file of modules goes, and the worker lists
// only files that are there.
test('a build over an older one leaves none of its bundles behind', () => {
  const dir = mkdtempSync(join(tmpdir(), 'kartovenza-page-'));
  try {
    cpSync(folder, dir, { recursive: true });
    const web = join(repo, 'web');
    for (const name of readdirSync(web).filter((n) => /\.(mjs|html)$|^page\.js$/.test(n))) cpSync(join(web, name), join(dir, name));
    writeFileSync(join(dir, 'shared-OLDBUILD.js'), 'export const old = 1;\n');
    execFileSync('node', [join(web, 'tools', 'deliver.mjs'), dir]);
    const names = readdirSync(dir);
    assert.deepEqual(names.filter((n) => /^shared-/.test(n) && n.endsWith('.js')).length, 1, names.join(', '));
    assert.ok(!names.some((n) => n.endsWith('.mjs') || n.startsWith('shared-OLDBUILD')), names.join(', '));
    const listed = JSON.parse(readFileSync(join(dir, 'sw.js'), 'utf8').match(/^const files = (.*);$/m)[1]);
    for (const name of listed) assert.ok(names.includes(name), `the worker lists ${name}`);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

// Beside every file over 1 KB: a .gz and a .br with its bytes, each smaller
// than it; none where compressing would only make it grow (the font).
test('compressed copies stand beside every larger file', () => {
  const names = readdirSync(folder);
  const copies = [['.gz', gunzipSync, (data) => gzipSync(data, { level: 9 })],
    ['.br', brotliDecompressSync, brotliCompressSync]];
  for (const name of names.filter((n) => !/\.(gz|br)$/.test(n))) {
    const data = readFileSync(join(folder, name));
    for (const [suffix, expand, squeeze] of copies) {
      const copy = join(folder, name + suffix);
      if (data.length <= 1024) {
        assert.equal(existsSync(copy), false, `${name}${suffix}`);
      } else if (existsSync(copy)) {
        const packed = readFileSync(copy);
        assert.ok(packed.length < data.length, `${name}${suffix} is smaller`);
        assert.ok(expand(packed).equals(data), `${name}${suffix} holds ${name}`);
      } else {
        assert.ok(squeeze(data).length >= data.length, `${name}${suffix} is missing`);
      }
    }
  }
  for (const name of ['game.wasm', 'game.js', 'kartovenza.html']) {
    assert.ok(names.includes(`${name}.gz`) && names.includes(`${name}.br`), name);
  }
});

function get(url, headers) {
  return new Promise((resolve, reject) => {
    request(url, { headers }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }));
    }).on('error', reject).end();
  });
}

describe('web/serve', () => {
  let server;
  before(async () => { server = await startServer(folder); });
  after(() => server?.close());

  // path, Accept-Encoding, the encoding sent, the type, whether it varies
  const cases = [
    ['game.wasm', 'gzip, deflate, br, zstd', 'br', 'application/wasm', true],
    ['game.wasm', 'gzip', 'gzip', 'application/wasm', true],
    ['game.wasm', 'br;q=0, gzip;q=0.5', 'gzip', 'application/wasm', true],
    ['game.wasm', null, undefined, 'application/wasm', true],
    ['game.wasm', 'identity', undefined, 'application/wasm', true],
    ['game.js', 'br', 'br', 'text/javascript', true],
    ['kartovenza.html', 'gzip', 'gzip', 'text/html; charset=utf-8', true],
    ['', 'br', 'br', 'text/html; charset=utf-8', true],
    ['manifest.webmanifest', 'br', undefined, 'application/manifest+json', false],
    ['icon-192.png', 'gzip', undefined, 'image/png', false],
  ];
  const expanders = { br: brotliDecompressSync, gzip: gunzipSync };
  for (const [path, accept, encoding, type, varies] of cases) {
    test(`/${path} asked with ${accept ?? 'no Accept-Encoding'}: ${encoding ?? 'as it is'}`, async () => {
      const response = await get(server.url + path, accept === null ? {} : { 'Accept-Encoding': accept });
      assert.equal(response.status, 200);
      assert.equal(response.headers['content-encoding'], encoding);
      assert.equal(response.headers['content-type'], type);
      assert.equal(response.headers.vary, varies ? 'Accept-Encoding' : undefined);
      assert.equal(Number(response.headers['content-length']), response.body.length);
      const body = encoding ? expanders[encoding](response.body) : response.body;
      assert.ok(body.equals(readFileSync(join(folder, path || 'index.html'))));
    });
  }

  test('a compressed file not changed since the browser had it is a 304', async () => {
    const first = await get(`${server.url}game.wasm`, { 'Accept-Encoding': 'br' });
    const again = await get(`${server.url}game.wasm`,
      { 'Accept-Encoding': 'br', 'If-Modified-Since': first.headers['last-modified'] });
    assert.equal(again.status, 304);
    assert.equal(again.body.length, 0);
  });
});

describe('in Firefox ESR', () => {
  const held = withBrowser(launchFirefox);

  for (const [name, url] of [['served', () => held.server.url], ['kartovenza.html from disk', () => oneFile]]) {
    test(`${name}: plays to the main menu`, async (t) => {
      if (!held.browser) return t.skip('no Firefox');
      const { page, seen } = await openWatched(held.browser, url());
      await playToMainMenu(page);
      assert.deepEqual(seen.errors, []);
      assert.match(await page.evaluate(() => localStorage.getItem('kartovenza.career')), /^Kartovenza career/);
      await page.close();
    });
  }

  test('after a first visit the page plays offline', async (t) => {
    if (!held.browser) return t.skip('no Firefox');
    const copy = await servedCopy();
    try {
      const page = await openPage(held.browser, copy.server.url);
      await waitForWorker(page);
      copy.server.close();
      await page.setOfflineMode(true);
      await page.reload();
      await playToMainMenu(page);
      assert.equal(await page.evaluate(() => navigator.serviceWorker.controller !== null), true);
      await page.close();
    } finally {
      copy.close();
    }
  });
});

// WebKitGTK, the engine of every iPhone browser: the title, the names, the
// main menu, a shop visit, a reload that continues the career, and the same
// offline; the game's code fetched once by the page on a first visit.
describe('in WebKitGTK', () => {
  let webkit = null;
  before(async () => { webkit = await launchWebKit(); });
  after(() => webkit?.close());

  test('a first visit plays to the shop and back, a reload continues, and so does one offline', async (t) => {
    if (!webkit) return t.skip('no WebKitWebDriver');
    const copy = await servedCopy();
    const browser = await webkit.newSession();
    // Polls until met() holds, failing after `timeout` ms with what was
    // awaited (and what seen() says then).
    const until = async (met, what, { timeout = 20000, every = 50, seen = () => '' } = {}) => {
      const end = Date.now() + timeout;
      while (!(await met())) {
        if (Date.now() > end) throw new Error(`WebKit: ${what}${await seen()}`);
        await new Promise((resolve) => setTimeout(resolve, every));
      }
    };
    const screenState = () => browser.script(() => ({
      text: window.kartovenza?.screenText() ?? '', waiting: window.kartovenza?.waitingForKey() ?? false,
    }));
    const screenShows = (texts) => until(async () => {
      const state = await screenState();
      return state.waiting && texts.every((text) => state.text.includes(text));
    }, `the screen never showed ${JSON.stringify(texts)}`, { seen: async () => `:\n${(await screenState()).text}` });
    const continueCareer = async () => {
      await until(() => browser.script(() => document.querySelector('[data-career="continue"]') !== null), 'no Continuar');
      await browser.click('[data-career="continue"]');
      await screenShows(['Manager Conceição', 'Equipe Equipe Azul', 'Dinheiro            225000', 'Sua Escolha :']);
    };
    try {
      await browser.go(copy.server.url);
      await screenShows(['Pressione o nº e ENTER :']);
      // The page asked for game.wasm once: no preload beside its own fetch.
      assert.equal(await browser.script(() => performance.getEntriesByType('resource')
        .filter((entry) => new URL(entry.name).pathname.endsWith('/game.wasm')).length), 1);
      // The server's side: one download by the page, before its worker came
      // (which then keeps a copy of its own).
      const beforeWorker = async () => {
        await until(() => copy.server.requests.some((request) => request.startsWith('/sw.js ')), 'no service worker asked for');
        return copy.server.requests.slice(0, copy.server.requests.findIndex((request) => request.startsWith('/sw.js ')));
      };
      assert.deepEqual((await beforeWorker()).filter((request) => request.startsWith('/game.wasm ')), ['/game.wasm 200']);
      await browser.type('1\uE007');
      await screenShows(['Digite seu nome:']);
      await browser.type('Conceição\uE007');
      await screenShows(['Nome da sua equipe:']);
      await browser.type('Equipe Azul\uE007');
      await screenShows(['Manager Conceição', 'Sua Escolha :']);
      await browser.type('2\uE007');
      await screenShows(['(1) - Comprar Peças']);
      await browser.type('1\uE007');
      await screenShows(['(2) - Bridgestone (70.000)', 'Dinheiro :  225000']);
      await browser.type('100\uE007');
      await screenShows(['(4) - Voltar']);
      await browser.type('4\uE007');
      await screenShows(['Sua Escolha :']);
      assert.match(await browser.script(() => localStorage.getItem('kartovenza.career')), /^Kartovenza career/);

      await browser.reload();
      await continueCareer();

      // Offline: the server gone, the page and the game from its worker.
      await until(() => browser.script(() => navigator.serviceWorker?.controller != null), 'no service worker',
        { timeout: 30000, every: 100 });
      copy.server.close();
      await browser.reload();
      await continueCareer();
    } finally {
      await browser.close();
      copy.close();
    }
  });
});
