// The page's modules import only what doc/architecture.md lists beside
// each, so that the page keeps its floor plan: the grid (and its layout
// for the hand) below everything, the game's module known to the bridge
// alone.
//
// Usage: node --test web/test/layers.test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { repo } from './support.mjs';

const mayImport = {
  'hand_layout.mjs': [],
  'grid.mjs': ['hand_layout.mjs'],
  'keyboard.mjs': ['grid.mjs'],
  'on_screen_keys.mjs': ['keyboard.mjs'],
  'view.mjs': ['grid.mjs', 'keyboard.mjs'],
  'screen_reader.mjs': ['grid.mjs'],
  'storage_kept.mjs': [],
  'career_store.mjs': ['storage_kept.mjs'],
  'game_bridge.mjs': ['game.js'],
  'career_file.mjs': ['career_store.mjs', 'game_bridge.mjs'],
  'service_worker.mjs': [],
};

const web = join(repo, 'web');
// Every module a file names: static imports, and dynamic ones.
const importsOf = (file) => [...readFileSync(join(web, file), 'utf8')
  .matchAll(/(?:^import\b[^'"]*|\bimport\()\s*['"]\.\/([^'"]+)['"]/gm)].map(([, name]) => name);

test('each module of the page imports only what it may', () => {
  const modules = readdirSync(web).filter((name) => name.endsWith('.mjs'));
  assert.deepEqual(modules.sort(), Object.keys(mayImport).sort(), 'a module the floor plan does not list');
  for (const module of modules) {
    for (const name of importsOf(module)) {
      assert.ok(mayImport[module].includes(name), `${module} imports ${name}`);
    }
  }
  // page.js puts them together: it may import any of them, and not the game.
  for (const name of importsOf('page.js')) assert.ok(name in mayImport, `page.js imports ${name}`);
});
