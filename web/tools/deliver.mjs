// The last steps of web/build, on the page's folder OUT once its files are
// in it:
// - kartovenza.html: the whole page in one file that plays when opened from
//   disk, where browsers refuse modules and fonts from other files: the
//   stylesheets, icon and font as inline text and data: URLs, the page's
//   script bundled with every module it imports, the game's WebAssembly in
//   base64 inside it;
// - page.js, play.js and one shared-*.js: the page's start and the rest of
//   the page it asks for once its first frame is painted, bundled with the
//   page's modules, which they replace in OUT; the modules both use stand
//   in the shared file, which index.html preloads beside page.js;
// - sw.js: the service worker with the build's version and its files;
// - index.html itself without its comments, its style and opening script
//   minified: a first visit waits for every byte of it;
// - a .gz and a .br beside every file over 1 KB (where it is smaller), for
//   static servers that send precompressed files.
//
// Usage: node web/tools/deliver.mjs OUT
import { createHash } from 'node:crypto';
import { existsSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { dirname, extname, join } from 'node:path';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';
import { build, transform } from 'esbuild';
import { readGoldenScreen } from './golden_screen.mjs';

const out = process.argv[2];
const here = dirname(new URL(import.meta.url).pathname);
const oneFileName = 'kartovenza.html';
const compressedAbove = 1024;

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

// Modules named in apart stay imports, not bundled.
const keptApart = (apart) => ({
  name: 'apart',
  setup(build) {
    build.onResolve({ filter: /.*/ }, (args) => (apart.includes(args.path) ? { path: args.path, external: true } : undefined));
  },
});
const bundling = { bundle: true, format: 'esm', charset: 'utf8', logLevel: 'error', minify: true };

// The module with every module it imports, dynamic imports included.
async function bundle(entry, apart = []) {
  const result = await build({ ...bundling, entryPoints: [entry], write: false, plugins: [keptApart(apart)] });
  return result.outputFiles[0].text;
}

// Once: a folder delivered already holds the bundles and no modules. The
// page's start (page.js) and the rest of the page it asks for once its
// first frame is painted (play.js) share the modules both use in one more
// file, which index.html asks for beside page.js, so that the start does
// not wait for it.
async function servedScript() {
  const modules = readdirSync(out).filter((name) => extname(name) === '.mjs');
  if (modules.length === 0) return;
  const result = await build({
    ...bundling, entryPoints: [join(out, 'page.js'), join(out, 'play.mjs')], outdir: out, write: false,
    splitting: true, entryNames: '[name]', chunkNames: 'shared-[hash]', metafile: true, plugins: [keptApart(['./game.js'])],
  });
  // The modules go, and a shared file an earlier build left in OUT with them.
  for (const name of readdirSync(out)) {
    if (modules.includes(name) || /^shared-\w+\.js$/.test(name)) rmSync(join(out, name));
  }
  for (const file of result.outputFiles) writeFileSync(file.path, file.text);
  const start = Object.entries(result.metafile.outputs).find(([, { entryPoint }]) => entryPoint?.endsWith('page.js'))[1];
  const preloads = start.imports.filter(({ kind }) => kind === 'import-statement')
    .map(({ path }) => `<link rel="modulepreload" href="${path.split('/').pop()}">`);
  const index = join(out, 'index.html');
  const html = readFileSync(index, 'utf8');
  const place = '<link rel="modulepreload" href="page.js">';
  if (!html.includes(place)) throw new Error('index.html does not preload page.js');
  writeFileSync(index, html.replace(place, () => [place, ...preloads].join('\n')));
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

// index.html as the browser needs it: its comments, those of its style and
// the indentation of its lines gone, its style and its opening script
// minified (the page's text has nothing preformatted).
async function minifiedPage() {
  const index = join(out, 'index.html');
  let html = readFileSync(index, 'utf8').replace(/<!--[\s\S]*?-->/g, '');
  const minified = [];
  for (const [whole, open, code, close] of html.matchAll(/(<style>|<script>)([\s\S]*?)(<\/style>|<\/script>)/g)) {
    // Names kept: minified again, the text is the same.
    const { code: small } = await transform(code,
      { loader: open === '<style>' ? 'css' : 'js', minifyWhitespace: true, minifySyntax: true, charset: 'utf8' });
    minified.push([whole, `${open}${small.trim()}${close}`]);
  }
  for (const [whole, small] of minified) html = html.replace(whole, () => small);
  writeFileSync(index, html.replace(/\n[ \t]+/g, '\n').replace(/\n{2,}/g, '\n'));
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
await minifiedPage();
await oneFilePage();
await servedScript();
const version = serviceWorker();
precompress();
console.log(`web/build: ${oneFileName}, service worker version ${version}, compressed copies`);
