// The browser page's figures, as rows of the benchmark table (tab-separated:
// figure, measured, budget, ratio, verdict), for bench/run-all:
//   page weight: every file the page loads, gzip -9, against 250 KB
//   what a first visit transfers from web/serve, compressed as it sends it:
//   the page's own requests against 120 KB, and with its worker's copy
//   the one-file page (kartovenza.html), gzip -9, against 300 KB
//   navigation to the first frame, and with the CPU 4 times slower on a
//   phone's network (150 ms, 1.6 Mbps) on a first and a second visit,
//   beside a page without the game's code that shows the same first screen
//   from static cells, measured in the same run, against 1.2 times its
//   figure
//   the text's height at the cursor, at a line prompt, on three phones
//   the smallest text over every golden screen laid out for the hand on
//   two portrait phones, every word in view
//   the opening's 3-s pause in timer ticks, and the timer wake-ups it takes
//   CPU time and wake-ups of the page over 10 s at a prompt
//   key to echo inside the page, over 300 typed keys
//   the cell's size at five windows, two of them phones
//   on an emulated phone: idle at a prompt, and the phone keyboard's text
//   and the on-screen keys to echo
//
// Usage: node web/test/figures.mjs PAGE_FOLDER
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { startServer, launchBrowser, openPage, waitForText, goldenNames, drawGolden, textOutOfView } from './support.mjs';

const tickMillis = 65536 / 1193182 * 1000;
const folder = process.argv[2];

function row(figure, measured, budget, ratio, verdict) {
  console.log([figure, measured, budget, ratio, verdict].join('\t'));
}
function limitRow(figure, value, limit, unit, budget, decimals = 2) {
  const ratio = limit > 0 ? (value / limit).toFixed(2) : '-';
  row(figure, `${value.toFixed(decimals)} ${unit}`.trim(), budget, ratio, value <= limit ? 'ok' : 'MISSED');
}
function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.max(0, Math.ceil((p / 100) * sorted.length) - 1)];
}

// Counts every timer and animation-frame callback the page runs, and keeps
// the times of the game's writes; installed before the page's own scripts.
const probe = `(() => {
  const wakeups = { timers: 0, frames: 0, timerTimes: [] };
  window.__wakeups = wakeups;
  const wrap = (name, counter) => {
    const real = window[name];
    window[name] = function (callback, ...rest) {
      if (typeof callback !== 'function') return real.call(this, callback, ...rest);
      return real.call(this, function (...args) {
        wakeups[counter]++;
        if (counter === 'timers') wakeups.timerTimes.push(performance.now());
        return callback.apply(this, args);
      }, ...rest);
    };
  };
  wrap('setTimeout', 'timers');
  wrap('setInterval', 'timers');
  wrap('requestAnimationFrame', 'frames');
  window.__writes = [];
  const hook = () => {
    if (!window.kartovenza) return setTimeout(hook, 0);
    window.kartovenza.onWrite = (text) =>
      window.__writes.push({ at: performance.now(), text, timers: wakeups.timers });
  };
  document.addEventListener('DOMContentLoaded', hook);
})();`;

// Each load in a browser context of its own: a first visit, with no
// service worker yet to answer it. transfer counts the bytes that came over
// the network (headers included, bodies as sent) for the page and for its
// worker, which fetches the page's files once more to keep them: a
// revalidation for those the page has just loaded, the installed page's
// icons whole. The worker's own script is counted as its file's length: its
// fetch shows in neither.
async function openProbed(browser, url, viewport = null) {
  const context = await browser.createBrowserContext();
  const transfer = { bytes: readFileSync(join(folder, 'sw.js')).length, requests: 1, pageBytes: 0, pageRequests: 0 };
  const count = async (session, own) => {
    session.on('Network.loadingFinished', ({ encodedDataLength }) => {
      transfer.bytes += encodedDataLength;
      transfer.requests += 1;
      if (own) {
        transfer.pageBytes += encodedDataLength;
        transfer.pageRequests += 1;
      }
    });
    await session.send('Network.enable');
  };
  const watchWorker = async (target) => {
    if (target.type() === 'service_worker' && target.browserContext() === context) await count(await target.createCDPSession(), false);
  };
  browser.on('targetcreated', watchWorker);
  const files = new Set();
  const page = await openPage(browser, url, {
    context, viewport, fixedClock: false, script: probe + frameProbe,
    listen: async (opened) => {
      opened.on('requestfinished', (request) => files.add(new URL(request.url()).pathname));
      await count(await opened.createCDPSession(), true);
    },
  });
  const close = page.close.bind(page);
  page.close = async () => {
    browser.off('targetcreated', watchWorker);
    await close();
    await context.close();
  };
  return { page, files, transfer };
}

// 10 s at a prompt: the page's task time and wake-ups, as two rows; returns
// the page's CDP session.
async function idleRows(page, label) {
  if (!(await page.evaluate(() => window.kartovenza.waitingForKey()))) throw new Error(`${label} the title menu is not waiting`);
  const session = await page.createCDPSession();
  await session.send('Performance.enable');
  const taskSeconds = async () =>
    (await session.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
  const wakeups = () => page.evaluate(() => window.__wakeups.timers + window.__wakeups.frames);
  const taskBefore = await taskSeconds();
  const wakeupsBefore = await wakeups();
  await new Promise((resolve) => setTimeout(resolve, 10000));
  const taskAfter = await taskSeconds();
  const wakeupsAfter = await wakeups();
  // What remains is the browser's own caret blinking in the page's focused
  // input field: nothing of the page runs (the wake-ups row).
  limitRow(`${label} idle 10 s at a prompt: page task time`, (taskAfter - taskBefore) * 1000, 100, 'ms',
    'about 0 (< 100 ms, 1 % of a core)', 2);
  limitRow(`${label} idle 10 s at a prompt: timer and frame wake-ups`, wakeupsAfter - wakeupsBefore, 0, '', '0', 0);
  return session;
}

// Key to echo: from each of the events (a key's keydown, a typed text's
// input, a tapped key's click) to the moment the page has drawn the game's
// echo of it.
async function startEchoes(page, events) {
  await page.evaluate((types) => {
    window.__echoes = [];
    let pressed = null;
    for (const type of types) document.addEventListener(type, () => { pressed = performance.now(); }, true);
    window.kartovenza.onWriteParsed = () => {
      if (pressed !== null) window.__echoes.push(performance.now() - pressed);
      pressed = null;
    };
  }, events);
}
async function echoRows(page, label) {
  const echoes = await page.evaluate(() => window.__echoes);
  row(`${label}, median (${echoes.length} keys)`, `${percentile(echoes, 50).toFixed(2)} ms`, '(reported)', '-', '-');
  limitRow(`${label}, 99th percentile`, percentile(echoes, 99), 16, 'ms', '< 16 ms (one frame)');
}

// The yardstick of the first frame: a page without the game's code
// (neither game.js nor game.wasm, nor any script) that shows the same first
// screen from static cells, in the same font, preloaded as the page does.
function noCodePage() {
  const html = readFileSync(join(folder, 'index.html'), 'utf8');
  const { rows, colours } = JSON.parse(html.match(/<script type="application\/json" id="first-frame">([\s\S]*?)<\/script>/)[1]);
  const escape = (text) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;');
  const runs = rows.map((text, y) => {
    const cells = [...text];
    let line = '';
    for (let x = 0; x < 80;) {
      let end = x + 1;
      while (end < 80 && colours[y][end] === colours[y][x]) ++end;
      line += `<span class="f${colours[y][x] & 15}">${escape(cells.slice(x, end).join(''))}</span>`;
      x = end;
    }
    return `<div>${line}</div>`;
  });
  return `<!DOCTYPE html><html lang="pt-BR"><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1"><title>no code</title>
<link rel="preload" href="mono.woff2" as="font" type="font/woff2" crossorigin>
<style>
@font-face { font-family: "Kartovenza Mono"; src: url("mono.woff2") format("woff2"); font-display: block; }
html, body { margin: 0; background: #000; color: #aaa; }
#grid { font: 16px "Kartovenza Mono"; line-height: 1.164; white-space: pre; } .f7 { color: #aaa; }
</style></head><body><div id="grid">${runs.join('')}</div></body></html>`;
}

// The first frame: the first animation frame in which the screen shows the
// logo in the page's font, the same test on either page.
const frameProbe = `(() => {
  const look = () => {
    const grid = document.getElementById('grid');
    if (grid && grid.textContent.includes('@@ @  @@ @@') && document.fonts.check('16px "Kartovenza Mono"')) {
      window.__firstFrame = performance.now();
    } else {
      requestAnimationFrame(look);
    }
  };
  requestAnimationFrame(look);
})();`;

// Navigation to the first frame with the CPU 4 times slower, on a phone's
// network (150 ms, 1.6 Mbps), on a first visit (cold) and on a second one in
// the same context (warm); runs of the page and of the yardstick taken in
// turns. Returns, for each page, its cold and warm figures.
async function slowFirstFrames(browser, urls, runs) {
  const figures = urls.map(() => ({ cold: [], warm: [] }));
  for (let i = 0; i < runs; ++i) {
    for (const [n, url] of urls.entries()) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.evaluateOnNewDocument(frameProbe);
      const session = await page.createCDPSession();
      await session.send('Network.enable');
      await session.send('Network.emulateNetworkConditions',
        { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 1.6e6 / 8 });
      await session.send('Emulation.setCPUThrottlingRate', { rate: 4 });
      for (const visit of ['cold', 'warm']) {
        if (visit === 'cold') await page.goto(url);
        else await page.reload();
        const handle = await page.waitForFunction(() => window.__firstFrame, { polling: 10, timeout: 60000 });
        figures[n][visit].push(await handle.jsonValue());
        await page.waitForNetworkIdle({ idleTime: 500, timeout: 60000 });
      }
      await context.close();
    }
  }
  return figures;
}

const server = await startServer(folder);
const yardstick = mkdtempSync(join(tmpdir(), 'kartovenza-no-code-'));
cpSync(folder, yardstick, { recursive: true });
writeFileSync(join(yardstick, 'no-code.html'), noCodePage());
const yardstickServer = await startServer(yardstick);
const browser = await launchBrowser();
try {
  // Navigation to the first frame, and the files a load takes, over five loads.
  const firstFrames = [];
  let loaded = new Set();
  let sent = null;
  for (let i = 0; i < 5; ++i) {
    const { page, files, transfer } = await openProbed(browser, server.url);
    firstFrames.push(await (await page.waitForFunction(() => window.__firstFrame, { polling: 10 })).jsonValue());
    // Until the page's worker has cached its files and the page settles.
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { polling: 100 });
    await page.waitForNetworkIdle({ idleTime: 300 });
    loaded = files;
    sent = transfer;
    await page.close();
  }
  let weight = 0;
  for (const file of loaded) {
    const name = file === '/' ? 'index.html' : file.slice(1);
    weight += gzipSync(readFileSync(join(folder, name)), { level: 9 }).length;
  }
  limitRow(`web: page weight, ${loaded.size} files, gzip`, weight / 1000, 250, 'KB', '<= 250 KB', 1);
  limitRow(`web: first visit's transfer, the page's ${sent.pageRequests} requests, as web/serve sends (brotli)`,
    sent.pageBytes / 1000, 120, 'KB', '<= 120 KB', 1);
  row(`web: first visit's transfer with the worker's copy, ${sent.requests} requests`, `${(sent.bytes / 1000).toFixed(1)} KB`,
    '(reported)', '-', '-');
  const oneFile = gzipSync(readFileSync(join(folder, 'kartovenza.html')), { level: 9 }).length;
  limitRow('web: kartovenza.html, the page in one file, gzip', oneFile / 1000, 300, 'KB', '<= 300 KB', 1);
  row('web: navigation to first frame, median of 5', `${percentile(firstFrames, 50).toFixed(1)} ms`,
    '(reported)', '-', '-');

  // The opening's 3-s pause: from the write that shows the presentation to
  // the next one, and the timer callbacks that woke the page meanwhile (any
  // within 20 ms of the write are its output, not the wait).
  // No polling from here on while the game waits: the test's own polls
  // would count as the page's wake-ups.
  const { page } = await openProbed(browser, server.url);
  await new Promise((resolve) => setTimeout(resolve, 7000));
  const pause = await page.evaluate(() => {
    const writes = window.__writes;
    const start = writes.findIndex((w) => w.text.includes('O MAIS REAL'));
    return { millis: writes[start + 1].at - writes[start].at, times: window.__wakeups.timerTimes.filter((t) => t > writes[start].at && t <= writes[start + 1].at).map((t) => t - writes[start].at) };
  });
  const ticks = pause.millis / tickMillis;
  row('web: pause 3 s, the opening\'s', `${ticks.toFixed(2)} ticks`, '55 ticks, within 1', (ticks / 55).toFixed(3),
    Math.abs(ticks - 55) <= 1 ? 'ok' : 'MISSED');
  const wakeupsInPause = pause.times.filter((t) => t > 20).length;
  limitRow('web: timer wake-ups during the opening\'s 3-s pause', wakeupsInPause, 1, '', '<= 1 (one deadline)', 0);

  // 10 s at the title menu's prompt: the page's task time and wake-ups.
  await idleRows(page, 'web:');

  // Key to echo: each key's keydown in the page to the moment the page has
  // drawn the game's echo of it.
  await page.keyboard.type('1\r');
  await waitForText(page, 'Digite seu nome:');
  await startEchoes(page, ['keydown']);
  for (let i = 0; i < 300; ++i) {
    // Typing past the end of the line, then erasing it: every key echoes.
    await page.keyboard.press(i % 40 < 20 ? 'KeyA' : 'Backspace');
    await new Promise((resolve) => setTimeout(resolve, 5));
  }
  await new Promise((resolve) => setTimeout(resolve, 100));
  await echoRows(page, 'web: key to echo in the page');
  await page.close();

  // The cell's size the page fits to each window.
  const windows = [['1920x1080', 1920, 1080, false], ['1280x800', 1280, 800, false], ['800x600', 800, 600, false],
    ['844x390 phone', 844, 390, true], ['390x844 phone', 390, 844, true]];
  for (const [name, width, height, touch] of windows) {
    const { page: sized } = await openProbed(browser, server.url, { width, height, hasTouch: touch, isMobile: touch });
    await waitForText(sized, '@@ @  @@ @@');
    // The cell as the page sets it: the whole screen's, or the hand's.
    const cell = await sized.evaluate(() => {
      const style = getComputedStyle(document.getElementById('grid'));
      const size = (name) => parseFloat(style.getPropertyValue(name)).toFixed(2);
      return `${size('--cell-width')} x ${size('--cell-height')} px`;
    });
    row(`web: cell at ${name}`, cell, '(reported)', '-', '-');
    await sized.close();
  }

  // An emulated phone: 10 s at the title menu's prompt, then its keyboard's
  // letters (each an input event) and the on-screen Backspace (its click,
  // which a tap brings after its touches) to echo.
  const { page: phone } = await openProbed(browser, server.url, { width: 390, height: 844, hasTouch: true, isMobile: true });
  await waitForText(phone, 'Pressione o nº e ENTER :', 20000);
  await phone.waitForFunction(() => window.kartovenza.waitingForKey(), { polling: 50 });
  const phoneSession = await idleRows(phone, 'web: phone,');
  await phone.tap('::-p-aria([name="1"][role="button"])');
  await phone.tap('::-p-aria([name="Enter"][role="button"])');
  await waitForText(phone, 'Digite seu nome:');
  await phone.tap('#screen');
  await startEchoes(phone, ['input', 'click']);
  for (let i = 0; i < 100; ++i) {
    if (i % 20 < 10) await phoneSession.send('Input.insertText', { text: 'ã' });
    else await phone.tap('::-p-aria([name="Backspace"][role="button"])');
    await new Promise((resolve) => setTimeout(resolve, 5));
  }
  await new Promise((resolve) => setTimeout(resolve, 100));
  await echoRows(phone, 'web: phone, key to echo');
  await phone.close();

  // With the CPU 4 times slower on a phone's network: the page and the page
  // without the game's code, in turn.
  // Nine of each, in turns: one slow run moves the median less.
  const runs = 9;
  const [pageFrames, noCodeFrames] = await slowFirstFrames(browser, [server.url, `${yardstickServer.url}no-code.html`], runs);
  const spread = (times) => `${Math.min(...times).toFixed(0)}-${Math.max(...times).toFixed(0)}`;
  for (const visit of ['cold', 'warm']) {
    const noCode = percentile(noCodeFrames[visit], 50);
    const own = percentile(pageFrames[visit], 50);
    const label = `web: first frame, ${visit}, CPU 4x slower, 150 ms, 1.6 Mbps`;
    row(`${label}, page without the game's code`, `${noCode.toFixed(0)} ms (${spread(noCodeFrames[visit])}, median of ${runs})`,
      '(reported)', '-', '-');
    row(`${label}, the page`, `${own.toFixed(0)} ms (${spread(pageFrames[visit])}, median of ${runs})`,
      '<= 1.2 x the page without the game\'s code', (own / noCode).toFixed(2), own <= noCode * 1.2 ? 'ok' : 'MISSED');
  }

  // The text's height at the cursor at the title's line prompt, on phones.
  for (const [name, width, height] of [['360x640', 360, 640], ['390x844', 390, 844], ['844x390', 844, 390]]) {
    const { page: held } = await openProbed(browser, server.url,
      { width, height, hasTouch: true, isMobile: true, deviceScaleFactor: 3 });
    await waitForText(held, 'Pressione o nº e ENTER :', 20000);
    await held.waitForFunction(() => window.kartovenza.waitingForKey(), { polling: 50 });
    const cell = await held.evaluate(() => document.getElementById('cursor').getBoundingClientRect().height);
    row(`web: text height at the cursor, ${name} phone, magnified`, `${cell.toFixed(2)} px`, '>= 12 px',
      (cell / 12).toFixed(2), cell >= 12 ? 'ok' : 'MISSED');
    await held.close();
  }

  // Every golden screen laid out for the hand on portrait phones: the
  // smallest height of its text's runs, and how many screens leave a word
  // out of view (or under 15 px) with the page's keys shown.
  for (const [name, width, height] of [['360x640', 360, 640], ['390x844', 390, 844]]) {
    const { page: held } = await openProbed(browser, server.url,
      { width, height, hasTouch: true, isMobile: true, deviceScaleFactor: 3 });
    await waitForText(held, 'Pressione o nº e ENTER :', 20000);
    await held.waitForFunction(() => window.kartovenza.waitingForKey(), { polling: 50 });
    let smallest = Infinity;
    let cut = 0;
    for (const screen of goldenNames) {
      await drawGolden(held, screen);
      const seen = await textOutOfView(held, 15);
      smallest = Math.min(smallest, seen.smallest ?? Infinity);
      if (seen.faults.length > 0) cut += 1;
    }
    row(`web: smallest text over ${goldenNames.length} screens, ${name} portrait, every word in view`,
      `${smallest.toFixed(2)} px, ${cut} screens cut`, '>= 15 px, 0 cut', (smallest / 15).toFixed(2),
      smallest >= 15 && cut === 0 ? 'ok' : 'MISSED');
    await held.close();
  }
} finally {
  await browser.close();
  server.close();
  yardstickServer.close();
  rmSync(yardstick, { recursive: true, force: true });
}
