// What the browser tests and figures share: the page's local server, the
// system's Chromium driven by puppeteer-core, and the screen as the page
// shows it, written in the same form as the golden screens of the native
// tests (tests/support/golden.cc).
import { spawn, execFileSync } from 'node:child_process';
import { createServer } from 'node:net';
import { existsSync, mkdtempSync, readdirSync, rmSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { readGoldenScreen } from '../tools/golden_screen.mjs';
import puppeteer from 'puppeteer-core';

export const repo = join(dirname(fileURLToPath(import.meta.url)), '..', '..');

// The system's browser, from PATH; null when there is none.
function findChromium() {
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {
      // not this one
    }
  }
  return null;
}

// Serves the built page with web/tools/serve.py on a free port. requests
// holds each request it answered, as its path and status ("/game.wasm 200").
export async function startServer(folder) {
  const child = spawn('python3', [join(repo, 'web', 'tools', 'serve.py'), folder, '0'], {
    stdio: ['ignore', 'pipe', 'inherit'], env: { ...process.env, KART_SERVE_LOG_REQUESTS: '1' },
  });
  const requests = [];
  const url = await new Promise((resolve, reject) => {
    let seen = '';
    child.stdout.on('data', (chunk) => {
      seen += chunk;
      const lines = seen.split('\n');
      seen = lines.pop();
      for (const line of lines) {
        if (line.startsWith('request ')) requests.push(line.slice('request '.length));
        else resolve(line.trim());
      }
    });
    child.on('exit', (code) => reject(new Error(`the page server ended with ${code}`)));
  });
  return { url, requests, close: () => child.kill() };
}

export async function launchBrowser() {
  const profile = mkdtempSync(join(tmpdir(), 'kartovenza-profile-'));
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`];
  // The sandbox needs user namespaces that root does not get here.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return removingProfile(await puppeteer.launch({
    executablePath: findChromium(), headless: true, args, defaultViewport: { width: 1000, height: 720 },
  }), profile);
}

// Firefox ESR, driven over WebDriver BiDi, in a profile of its own; null
// when it is not installed.
export async function launchFirefox() {
  const executablePath = ['/usr/bin/firefox-esr', '/usr/bin/firefox'].find((path) => existsSync(path));
  if (!executablePath) return null;
  const profile = mkdtempSync(join(tmpdir(), 'kartovenza-firefox-'));
  return removingProfile(await puppeteer.launch({
    browser: 'firefox', protocol: 'webDriverBiDi', executablePath, headless: true, userDataDir: profile,
    defaultViewport: { width: 1000, height: 720 },
  }), profile);
}

// Closing the browser removes its profile folder too.
function removingProfile(browser, profile) {
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// A fixed local time of day for the page's clock, so that the draws that
// follow a reseed come out the same on every run: only Date is replaced,
// the monotonic clock of the waits keeps running.
export function fixedClockScript(hours, minutes, seconds, millis) {
  return `(() => {
    const RealDate = Date;
    const fixed = new RealDate(2026, 11, 30, ${hours}, ${minutes}, ${seconds}, ${millis}).getTime();
    class FixedDate extends RealDate {
      constructor(...args) { if (args.length === 0) super(fixed); else super(...args); }
      static now() { return fixed; }
    }
    globalThis.Date = FixedDate;
  })();`;
}

// The page's monotonic clock and its timers run `speed` times as fast, so
// that a game's pauses pass in a fraction of their time; the order of what
// happens, and every screen, stay as they are. setClockSpeed(n) in the page
// changes the speed from then on (a screen shown only during a pause is
// best waited for at the real speed, which a busy machine can still catch).
export function fastClockScript(speed) {
  return `(() => {
    const realNow = performance.now.bind(performance);
    let real0 = realNow();
    let page0 = real0;
    let factor = ${speed};
    performance.now = () => page0 + (realNow() - real0) * factor;
    globalThis.setClockSpeed = (n) => {
      page0 = performance.now();
      real0 = realNow();
      factor = n;
    };
    const realSetTimeout = globalThis.setTimeout;
    globalThis.setTimeout = (handler, delay = 0, ...args) => realSetTimeout(handler, delay / factor, ...args);
  })();`;
}

// Each page opens in a browser context of its own, so that the career one
// test leaves in the page's storage is not offered to the next; a reload
// keeps it. Given a context (two tabs sharing one, downloads allowed), the
// page opens in it, and its close leaves the context to its owner.
// viewport sets the window, and whether it is a touch screen, before the
// page loads. script runs before the page's own on every load.
// listen(page) runs before the page is opened, to watch or stop its requests.
export async function openPage(browser, url,
  { context = null, viewport = null, fixedClock = true, script = null, listen = null } = {}) {
  const own = context ?? await browser.createBrowserContext();
  const page = await own.newPage();
  if (own !== context) {
    const close = page.close.bind(page);
    page.close = async () => {
      await close();
      await own.close();
    };
  }
  page.on('pageerror', (error) => console.error(`page error: ${error.message}`));
  if (viewport) await page.setViewport(viewport);
  if (fixedClock) await page.evaluateOnNewDocument(fixedClockScript(12, 0, 0, 500));
  if (script) await page.evaluateOnNewDocument(script);
  await listen?.(page);
  await page.goto(url);
  await pageStarted(page);
  return page;
}

const pageStarted = (page) => page.waitForFunction(() => window.kartovenza !== undefined);

// Reloads the page, once its script has started again.
export async function reloadPage(page) {
  await page.reload();
  await pageStarted(page);
}

// What a page says in its console as errors, and the errors it throws, as
// they come.
export function consoleErrors(page) {
  const errors = [];
  page.on('console', (message) => { if (message.type() === 'error') errors.push(message.text()); });
  page.on('pageerror', (error) => errors.push(error.message));
  return errors;
}

// Waits until the screen shows the text (a string, or every one of an array).
export async function waitForText(page, texts, timeout = 15000) {
  const wanted = Array.isArray(texts) ? texts : [texts];
  try {
    await page.waitForFunction((w) => w.every((t) => window.kartovenza.screenText().includes(t)),
      { timeout, polling: 20 }, wanted);
  } catch (error) {
    throw new Error(`the screen never showed ${JSON.stringify(wanted)}:\n${await page.evaluate(() => window.kartovenza.screenText())}`);
  }
}

// Waits until the game waits for a key with no time limit: a line input or
// a key wait, once every pause before it has run.
export async function waitForKeyWait(page, timeout = 20000) {
  await page.waitForFunction(() => window.kartovenza.waitingForKey(), { timeout, polling: 20 });
}

// Keys as the page receives them from the keyboard.
export async function type(page, text) {
  await page.keyboard.type(text);
}

export async function press(page, ...keys) {
  for (const key of keys) await page.keyboard.press(key);
}

// A key pressed with a modifier held, such as Control and KeyC.
export async function chord(page, modifier, key) {
  await page.keyboard.down(modifier);
  await page.keyboard.press(key);
  await page.keyboard.up(modifier);
}

// The screen in the golden files' form: 25 rows of text, 25 rows of
// foreground colours as PC colour numbers, any cell whose background is not
// black, and the cursor; read from the page's lines as it draws them, laid
// out whole or for the hand (each line holds cells of one row, from its
// data-from), each run's colours from its class. A cell that no line
// holds, or that two do, reads "?".
export async function describeScreen(page) {
  return page.evaluate(() => {
    const cells = Array.from({ length: 25 }, () => []);
    for (const line of document.querySelectorAll('#grid .line')) {
      const y = Number(line.dataset.row) - 1;
      let x = Number(line.dataset.from);
      for (const run of line.querySelectorAll('.cells > span')) {
        const classes = run.className;
        const foreground = Number(classes.match(/\bf(\d+)/)[1]);
        const background = Number(classes.match(/\bb(\d+)/)?.[1] ?? 0);
        const blink = /\bblink\b/.test(classes);
        for (const character of run.textContent) {
          cells[y][x] = cells[y][x] === undefined ? { character, foreground, background, blink } : null;
          x += 1;
        }
      }
    }
    const text = [];
    const colours = [];
    const backgrounds = [];
    cells.forEach((row, y) => {
      let shown = '';
      let fg = '';
      for (let x = 0; x < 80; ++x) {
        const cell = row[x];
        if (!cell) {
          shown += '?';
          fg += '?';
          continue;
        }
        if (cell.background !== 0 || cell.blink) {
          backgrounds.push(`cell ${y + 1},${x + 1} background ${cell.background}${cell.blink ? ' blink' : ''}`);
        }
        shown += cell.character;
        fg += cell.foreground.toString(16);
      }
      text.push(`|${shown}|`);
      colours.push(`|${fg}|`);
    });
    const { row, col } = window.kartovenza.cursor();
    const cursor = `cursor ${row},${col} ${window.kartovenza.cursorShown() ? 'shown' : 'hidden'}`;
    return [...text, 'colours (foreground; background is black unless listed)', ...colours, ...backgrounds, cursor, '']
      .join('\n');
  });
}

// The golden screens' names, and a golden screen drawn into the page
// through the page's own drawing (what the game calls), its colours and
// cursor from the file; the view placed as for a line input
// where the cursor shows, else as for a key wait.
export const goldenNames = readdirSync(join(repo, 'tests', 'golden'))
  .filter((name) => name.endsWith('.txt')).map((name) => name.slice(0, -4)).sort();

export async function drawGolden(page, name) {
  await page.evaluate(({ rows, colours, cursor }) => {
    window.kartovenza.drawScreen(rows.map((text, i) => [text, Uint8Array.from(colours[i])]), cursor);
  }, readGoldenScreen(golden(name), name));
}

export function golden(name) {
  return readFileSync(join(repo, 'tests', 'golden', `${name}.txt`), 'utf8');
}

// The first line where two screens differ, for a readable failure.
export function firstDifference(want, got) {
  const w = want.split('\n');
  const g = got.split('\n');
  for (let i = 0; i < Math.max(w.length, g.length); ++i) {
    if (w[i] !== g[i]) return `line ${i + 1}:\n  want ${w[i]}\n  got  ${g[i]}\nwhole screen:\n${got}`;
  }
  return null;
}

// The golden files hold the text screen's own cursor; where a hidden cursor
// stands is not seen, so only its being hidden is compared.
export function comparable(screen) {
  return screen.replace(/^cursor \d+,\d+ hidden$/m, 'cursor hidden');
}

// Waits until the page shows the golden screen; fails with the first
// difference of the last screen seen.
export async function expectScreenBy(page, name, timeout = 20000) {
  const want = comparable(golden(name));
  const end = Date.now() + timeout;
  for (;;) {
    const got = comparable(await describeScreen(page));
    if (got === want) return;
    if (Date.now() > end) throw new Error(`${name}: ${firstDifference(want, got)}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// Waits for each screen of the answers, then types its answer, or gives it
// as answer(page, keys) does.
export async function playAnswers(page, answers, answer = type) {
  for (const [keys, shown] of answers) {
    if (typeof shown === 'string') {
      await expectScreenBy(page, shown);
    } else {
      await waitForText(page, shown.text, 20000);
    }
    await waitForKeyWait(page);
    await answer(page, keys);
  }
}

// What of the screen's text a player does not see at once: every run of
// text of the page's lines (the drawing aside) must lie in the window's
// visible part, in the screen's box as it is scrolled now, in its line,
// under no other element, and at least `least` px tall. Runs in the page:
// returns the runs that fail, as "row: text (why)", and the smallest height
// seen (null on a screen of drawing alone).
function viewCheck(least) {
  const faults = [];
  let smallest = Infinity;
  const view = window.visualViewport;
  const box = document.getElementById('screen').getBoundingClientRect();
  const seen = {
    left: Math.max(box.left, 0), top: Math.max(box.top, 0),
    right: Math.min(box.right, view ? view.width : innerWidth), bottom: Math.min(box.bottom, view ? view.height : innerHeight),
  };
  const inside = (r, b) => r.left >= b.left - 0.5 && r.top >= b.top - 0.5 && r.right <= b.right + 0.5 && r.bottom <= b.bottom + 0.5;
  for (const line of document.querySelectorAll('#grid .line')) {
    const clip = line.getBoundingClientRect();
    for (const run of line.querySelectorAll('.cells > span')) {
      const node = run.firstChild;
      if (!node) continue;
      for (const match of run.textContent.matchAll(/[^ @\u2500-\u25ff]+/g)) {
        const range = document.createRange();
        range.setStart(node, match.index);
        range.setEnd(node, match.index + match[0].length);
        const rects = [...range.getClientRects()];
        const where = `${line.dataset.row}: ${match[0]}`;
        if (rects.length !== 1) {
          faults.push(`${where} (${rects.length} boxes)`);
          continue;
        }
        const r = rects[0];
        smallest = Math.min(smallest, r.height);
        if (r.height < least - 0.01) faults.push(`${where} (${r.height} px tall)`);
        if (!inside(r, seen) || !inside(r, clip)) faults.push(`${where} (out of view)`);
        const hit = document.elementFromPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        if (!hit || !(run.contains(hit) || hit.id === 'typing')) faults.push(`${where} (under ${hit?.id || hit?.tagName})`);
      }
    }
  }
  return { faults, smallest: Number.isFinite(smallest) ? smallest : null };
}

export const textOutOfView = (page, least = 15) => page.evaluate(viewCheck, least);

// The same check, as window.viewCheck(least) in the page, for a watcher
// that runs there at every frame.
export const installViewCheck = (page) => page.evaluate(`window.viewCheck = ${viewCheck.toString()}`);

// WebKitGTK, Debian's, driven by its WebKitWebDriver over WebDriver's HTTP
// protocol, on a display of its own (Xvfb); null when any of them is not
// installed. Each session is a new browser, its storage its own. What it
// offers: go(url), reload(), script(fn, ...args) (run in the page, its
// result returned), type(text) (keys, as WebDriver's special keys name
// them, to the focused field), click(selector), and close().
const miniBrowser = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const freePort = () => new Promise((resolve, reject) => {
  const probe = createServer();
  probe.on('error', reject);
  probe.listen(0, '127.0.0.1', () => {
    const { port } = probe.address();
    probe.close(() => resolve(port));
  });
});

export async function launchWebKit() {
  const have = (name) => {
    try {
      execFileSync('sh', ['-c', `command -v ${name}`], { stdio: 'ignore' });
      return true;
    } catch {
      return false;
    }
  };
  if (!have('WebKitWebDriver') || !have('Xvfb') || !existsSync(miniBrowser)) return null;
  // Xvfb picks a free display and writes its number on the pipe it is given.
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x800x24', '-nolisten', 'tcp'],
    { stdio: ['ignore', 'ignore', 'inherit', 'pipe'] });
  const display = await new Promise((resolve, reject) => {
    let seen = '';
    xvfb.stdio[3].on('data', (chunk) => {
      seen += chunk;
      if (seen.includes('\n')) resolve(`:${seen.trim()}`);
    });
    xvfb.on('exit', (code) => reject(new Error(`Xvfb ended with ${code}`)));
  });
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--port=${port}`], {
    stdio: ['ignore', 'ignore', 'inherit'], env: { ...process.env, DISPLAY: display },
  });
  const base = `http://127.0.0.1:${port}`;
  const call = async (method, path, body) => {
    const response = await fetch(base + path, {
      method, headers: { 'Content-Type': 'application/json' }, body: body === undefined ? undefined : JSON.stringify(body),
    });
    const { value } = await response.json();
    if (!response.ok) throw new Error(`WebKit: ${method} ${path}: ${value?.error}: ${value?.message}`);
    return value;
  };
  for (let tries = 0; ; ++tries) {
    try {
      await call('GET', '/status');
      break;
    } catch (error) {
      if (tries > 100) throw error;
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }
  const stop = () => {
    driver.kill();
    xvfb.kill();
  };
  return {
    async newSession() {
      const { sessionId } = await call('POST', '/session', {
        capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: miniBrowser, args: ['--automation'] } } },
      });
      const session = `/session/${sessionId}`;
      const element = async (selector) =>
        Object.values(await call('POST', `${session}/element`, { using: 'css selector', value: selector }))[0];
      return {
        go: (url) => call('POST', `${session}/url`, { url }),
        reload: () => call('POST', `${session}/refresh`, {}),
        script: (fn, ...args) => call('POST', `${session}/execute/sync`, { script: `return (${fn})(...arguments);`, args }),
        async type(text) {
          const actions = [...text].flatMap((key) => [{ type: 'keyDown', value: key }, { type: 'keyUp', value: key }]);
          await call('POST', `${session}/actions`, { actions: [{ type: 'key', id: 'keys', actions }] });
        },
        click: async (selector) => call('POST', `${session}/element/${await element(selector)}/click`, {}),
        close: () => call('DELETE', session),
      };
    },
    close: stop,
  };
}
