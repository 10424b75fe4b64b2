// SPDX-License-Identifier: MIT
// The licences the page names (web/licences.mjs): the notice is made from
// the archives the link took and refuses one it does not know; every holder
// of a copyright notice inside xterm.js' sources is named; debian/copyright
// names every part. No browser needed (xterm.js from web/node_modules).
//
// Run: node --test web/tests/
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { licenceNotice, linkedArchives, parts } from '../licences.mjs';

const web = join(dirname(fileURLToPath(import.meta.url)), '..');
const partNamed = (name) => parts.find((part) => part.name === name);

test('the archives of a link trace, each once', () => {
  const trace = [
    'CMakeFiles/quelmar.dir/console/screen.cpp.o',
    '/sysroot/lib/wasm32-emscripten/libc.a(strlen.o)',
    '/sysroot/lib/wasm32-emscripten/libc.a(vfprintf.o)',
    '/sysroot/lib/wasm32-emscripten/libc++abi.a(cxa_handlers.o)',
    '/sysroot/lib/wasm32-emscripten/libdlmalloc.a(dlmalloc.o)',
    '',
  ].join('\n');
  assert.deepEqual(linkedArchives(trace), ['libc++abi.a', 'libc.a', 'libdlmalloc.a']);
});

test('the notice names what the link took, and only that', () => {
  const notice = licenceNotice(['libc.a', 'libdlmalloc.a']);
  for (const name of ['xterm.js', 'the Emscripten runtime', 'musl', 'dlmalloc']) {
    assert.match(notice, new RegExp(`^- ${name.replace('.', '\\.')}: `, 'm'), name);
  }
  assert.doesNotMatch(notice, /libc\+\+|compiler-rt/);
  assert.match(notice, /^<!--\n[^]*\n-->\n$/);
  assert.doesNotMatch(notice.slice(4, -4), /--/, 'an HTML comment cannot hold "--"');
  for (const line of notice.split('\n')) assert.ok(line.length <= 78, line);
});

test('an archive the table does not name stops the page', () => {
  assert.throws(() => licenceNotice(['libc.a', 'libembind.a']),
                /links libembind\.a, whose licence web\/licences\.mjs does not name/);
});

test('every holder of a notice inside xterm.js is named', () => {
  const map = JSON.parse(readFileSync(join(web, 'node_modules/@xterm/xterm/lib/xterm.js.map'), 'utf8'));
  const holders = new Set();
  for (const source of map.sourcesContent) {
    // The notices stand in each file's opening comment.
    for (const [, holder] of (source ?? '').slice(0, 1000).matchAll(/Copyright \(c\) [\d, -]*(.+?)(?:\. All rights| \(|,?$)/gm)) {
      holders.add(holder.trim());
    }
  }
  assert.ok(holders.size > 0, 'no notices found in xterm.js.map');
  const named = partNamed('xterm.js').copyright.join('\n');
  for (const holder of holders) assert.ok(named.includes(holder), `xterm.js holds code of ${holder}`);
});

test('debian/copyright names every part and its holders', () => {
  const copyright = readFileSync(join(web, '..', 'debian', 'copyright'), 'utf8').replace(/\n\s+/g, ' ');
  for (const part of parts) {
    const name = part.name.replace(/^the /, '');
    assert.ok(copyright.includes(name), `debian/copyright does not name ${name}`);
    for (const holder of part.copyright) {
      const who = holder.replace(/^[\d-]+ /, '').replace(/ \(.*$/, '');
      assert.ok(copyright.includes(who), `debian/copyright does not name ${who} (${part.name})`);
    }
  }
});
