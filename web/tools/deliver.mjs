// The last steps of web/build, on the page's folder OUT once its files are
// in it:
// - kartovenza.html: the whole page in one file that plays when opened from
//   disk, where browsers refuse modules and fonts from other files: the
//   stylesheets, icon and font as inline text and data: URLs, the page's
//   script bundled with every module it imports, the game's WebAssembly in
//   base64 inside it;
// - page.js: the page's script bundled with the page's modules, which it
//   replaces in OUT, so that a first visit asks for one script beside the
//   game's own game.js;
// - sw.js: the service worker with the build's version and its files;
// - a .gz and a .br beside every file over 4 KB (where it is smaller), for
//   static servers that send precompressed files.
//
// Usage: node web/tools/deliver.mjs OUT
import { createHash } from 'node:crypto';
import { existsSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { dirname, extname, join } from 'node:path';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';
import { build } from 'esbuild';
import { readGoldenScreen } from './golden_screen.mjs';

const out = process.argv[2];
const here = dirname(new URL(import.meta.url).pathname);
const oneFileName = 'kartovenza.html';
const compressedAbove = 4096;

const types = {
  '.css': 'text/css', '.svg': 'image/svg+xml', '.png': 'image/png', '.woff2': 'font/woff2', '.wasm': 'application/wasm',
};

// The file of OUT that a reference in the page names, or null when it names
// another host, a data: URL or a fragment.
function localFile(reference, from = out) {
  if (/^([a-z][a-z0-9+.-]*:|\/\/|#)/i.test(reference)) return null;
  const file = join(from, reference.split(/[?#]/)[0]);
  return existsSync(file) ? file : null;
}

function dataUrl(file) {
  const type = types[extname(file)];
  if (!type) throw new Error(`${file}: no type known to inline it as a data: URL`);
  return `data:${type};base64,${readFileSync(file).toString('base64')}`;
}

// CSS with each url() of a file of OUT made a data: URL.
function inlineUrls(css, from) {
  return css.replace(/url\(\s*(["']?)([^"')]+)\1\s*\)/g, (whole, quote, reference) => {
    const file = localFile(reference, from);
    return file ? `url("${dataUrl(file)}")` : whole;
  });
}

function attributes(tag) {
  const found = {};
  for (const [, name, , value] of tag.matchAll(/([\w-]+)\s*=\s*(["'])(.*?)\2/g)) found[name.toLowerCase()] = value;
  return found;
}

// Text for inside a <script> element: nothing in it may end the element early.
const scriptText = (code) => code.replace(/<\/(script)/gi, '<\\/$1').replace(/<!--/g, '<\\!--');

// The module with every module it imports; those named in apart stay imports.
async function bundle(entry, apart = []) {
  const keepApart = {
    name: 'apart',
    setup(build) {
      build.onResolve({ filter: /.*/ }, (args) => (apart.includes(args.path) ? { path: args.path, external: true } : undefined));
    },
  };
  const result = await build({
    entryPoints: [entry], bundle: true, format: 'esm', write: false, charset: 'utf8', logLevel: 'error', minify: true,
    plugins: [keepApart],
  });
  return result.outputFiles[0].text;
}

// Once: a folder delivered already holds the bundle and no modules.
async function servedScript() {
  const modules = readdirSync(out).filter((name) => extname(name) === '.mjs');
  if (modules.length === 0) return;
  writeFileSync(join(out, 'page.js'), await bundle(join(out, 'page.js'), ['./game.js']));
  for (const name of modules) rmSync(join(out, name));
}

// The opening's first screen, from the game's own golden screen of it
// (tests/golden, written by the native tests): its 25 rows, a colour byte
// for each cell as the game hands them to the page, and the cursor; written
// into index.html, where the page draws it before the game's code has come.
function firstFrame() {
  const golden = readFileSync(join(here, '..', '..', 'tests', 'golden', 'menus_logo.txt'), 'utf8');
  const { rows, colours, cursor } = readGoldenScreen(golden, 'menus_logo');
  const frame = JSON.stringify({ rows, colours, cursor: [cursor.row, cursor.column, cursor.shown, false] });
  const index = join(out, 'index.html');
  const html = readFileSync(index, 'utf8');
  const place = /(<script type="application\/json" id="first-frame">)[\s\S]*?(<\/script>)/;
  if (!place.test(html)) throw new Error('index.html has no place for the first frame');
  // No "<" in the element's text, which could end it early.
  writeFileSync(index, html.replace(place, (whole, open, close) => `${open}${frame.replace(/</g, '\\u003c')}${close}`));
}

async function oneFilePage() {
  let html = readFileSync(join(out, 'index.html'), 'utf8');
  html = html.replace(/<style\b([^>]*)>([\s\S]*?)<\/style>/g,
    (whole, attrs, css) => `<style${attrs}>${inlineUrls(css, out)}</style>`);
  // Stylesheets inlined, the icon a data: URL; what only tells the browser
  // to fetch files early, and the manifest of the served page, left out.
  html = html.replace(/<link\b[^>]*>/g, (tag) => {
    const { rel = '', href = '' } = attributes(tag);
    const file = localFile(href);
    if (!file) return tag;
    if (/\bstylesheet\b/.test(rel)) return `<style>${inlineUrls(readFileSync(file, 'utf8'), dirname(file))}</style>`;
    if (/\bicon\b/.test(rel)) return tag.replace(href, dataUrl(file));
    if (/\b(preload|modulepreload|prefetch|manifest)\b/.test(rel)) return '';
    return tag;
  });
  // A link to a text of the folder (the licences) becomes that text, folded
  // under the link's words: a copy of the one file carries it along.
  html = html.replace(/<a\b([^>]*)>([\s\S]*?)<\/a>/g, (tag, attrs, words) => {
    const { href = '' } = attributes(tag);
    const file = localFile(href);
    if (!file || extname(file) !== '.txt') return tag;
    const text = readFileSync(file, 'utf8').replace(/^\uFEFF/, '').replace(/&/g, '&amp;').replace(/</g, '&lt;');
    return `<details><summary>${words}</summary><pre style="white-space: pre-wrap">${text}</pre></details>`;
  });
  const scripts = [];
  for (const match of html.matchAll(/<script\b[^>]*\bsrc\s*=[^>]*>\s*<\/script>/g)) {
    const { src, type } = attributes(match[0]);
    const file = localFile(src);
    if (!file) continue;
    if (type !== 'module') throw new Error(`${src}: only module scripts are bundled into ${oneFileName}`);
    scripts.push([match[0], await bundle(file)]);
  }
  // The game's code, which page.js compiles from here rather than fetching it.
  const game = `globalThis.kartovenzaGame = "${readFileSync(join(out, 'game.wasm')).toString('base64')}";\n`;
  for (const [tag, code] of scripts) {
    html = html.replace(tag, () => `<script type="module">${scriptText(game + code)}</script>`);
  }
  // Nothing else may be fetched from the folder.
  for (const [, reference] of html.matchAll(/\b(?:src|href)\s*=\s*["']([^"']+)["']/g)) {
    if (localFile(reference)) throw new Error(`${oneFileName} still loads ${reference}`);
  }
  writeFileSync(join(out, oneFileName), html);
}

const compressed = (name) => name.endsWith('.gz') || name.endsWith('.br');

// The files the served page uses, cached by its worker; the version is a
// hash of their names and contents and of the worker itself.
function serviceWorker() {
  const worker = readFileSync(join(here, '..', 'sw.js'), 'utf8');
  const files = readdirSync(out)
    .filter((name) => !compressed(name) && name !== 'sw.js' && name !== oneFileName && statSync(join(out, name)).isFile())
    .sort();
  const hash = createHash('sha256').update(worker);
  for (const name of files) hash.update(`\0${name}\0`).update(readFileSync(join(out, name)));
  const version = hash.digest('hex').slice(0, 16);
  writeFileSync(join(out, 'sw.js'),
    `const version = '${version}';\nconst files = ${JSON.stringify(files)};\n${worker}`);
  return version;
}

function precompress() {
  for (const name of readdirSync(out)) if (compressed(name)) rmSync(join(out, name));
  for (const name of readdirSync(out)) {
    const file = join(out, name);
    const data = readFileSync(file);
    if (data.length <= compressedAbove) continue;
    const gz = gzipSync(data, { level: 9 });
    const br = brotliCompressSync(data, {
      params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: data.length },
    });
    // A file compressed already (the font) would only grow.
    if (gz.length < data.length) writeFileSync(`${file}.gz`, gz);
    if (br.length < data.length) writeFileSync(`${file}.br`, br);
  }
}

firstFrame();
await oneFilePage();
await servedScript();
const version = serviceWorker();
precompress();
console.log(`web/build: ${oneFileName}, service worker version ${version}, compressed copies`);
