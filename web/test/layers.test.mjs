// The page's modules import only what doc/architecture.md lists beside
// each (read from its table), so that the page keeps its floor plan: the
// grid (and its layout for the hand) below everything, the game's module
// known to the bridge alone.
//
// Usage: node --test web/test/layers.test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { repo } from './support.mjs';

// The floor plan as doc/architecture.md's table of the page's modules has
// it: each module's name, then what it may import ("nothing", or the
// modules' names); the page's start, page.js, among them.
const plan = readFileSync(join(repo, 'doc', 'architecture.md'), 'utf8').split('\n## The page')[1].split('\n## ')[0];
const mayImport = Object.fromEntries([...plan.matchAll(/^\| `([\w.]+\.m?js)` \|.*\| ([^|]+) \|$/gm)]
  .map(([, module, may]) => [module, may.trim() === 'nothing' ? [] : [...may.matchAll(/`([^`]+)`/g)].map(([, name]) => name)]));

const web = join(repo, 'web');
// Every module a file names: static imports, and dynamic ones.
const importsOf = (file) => [...readFileSync(join(web, file), 'utf8')
  .matchAll(/(?:^import\b[^'"]*|\bimport\()\s*['"]\.\/([^'"]+)['"]/gm)].map(([, name]) => name);

test('each module of the page imports only what it may', () => {
  const modules = [...readdirSync(web).filter((name) => name.endsWith('.mjs')), 'page.js'];
  assert.deepEqual(modules.sort(), Object.keys(mayImport).sort(), 'a module the floor plan does not list');
  for (const module of modules) {
    for (const name of importsOf(module)) {
      assert.ok(mayImport[module].includes(name), `${module} imports ${name}`);
    }
  }
});
