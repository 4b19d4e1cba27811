import { startServer, launchBrowser, waitForText, waitForKeyWait } from './support.mjs';
const server = await startServer('/work/wt-web/build-web/page');
const browser = await launchBrowser();
const page = await browser.newPage();
await page.goto(server.url);
await new Promise(r => setTimeout(r, 7000)); if (process.env.BLUR) await page.evaluate(() => document.activeElement.blur()); if (process.env.CARET) await page.addStyleTag({content: '.xterm-helper-textarea { caret-color: transparent !important; }'});
const session = await page.createCDPSession();
await session.send('Performance.enable');
const m = async () => Object.fromEntries((await session.send('Performance.getMetrics')).metrics.map(x => [x.name, x.value]));
for (let i = 0; i < 3; ++i) {
  const a = await m();
  await new Promise(r => setTimeout(r, 5000));
  const b = await m();
  const d = {};
  for (const k of Object.keys(b)) if (typeof b[k] === 'number' && b[k] !== a[k]) d[k] = +(b[k] - a[k]).toFixed(4);
  console.log(JSON.stringify(d));
}
await browser.close(); server.close();
