// SPDX-License-Identifier: MIT
// The browser tests' reader of golden screens agrees with the harness's
// (tests/e2e/fixtures/FORMAT.md): it refuses each sample of
// fixtures/malformed.cases at the line at fault, and reads every fixture.
// No browser needed.
//
// Run: node --test web/tests/
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { fixturesDir, loadFixture, parseGolden } from './golden.mjs';

function malformedCases() {
  const cases = [];
  for (const line of readFileSync(join(fixturesDir, 'malformed.cases'), 'utf8').split('\n')) {
    if (line.startsWith('== ')) cases.push({ what: line.slice(3), text: '' });
    else if (cases.length > 0) cases[cases.length - 1].text += `${line}\n`;
  }
  return cases;
}

test('malformed golden screens are refused with their line', () => {
  const cases = malformedCases();
  assert.ok(cases.length > 0, 'no cases in fixtures/malformed.cases');
  for (const { what, text } of cases) {
    assert.throws(() => parseGolden(`# first line\n${text}`, 'bad.screen'),
                  /^Error: bad\.screen:[23]: /, what);
  }
});

test('every golden screen of the fixtures reads', () => {
  const names = readdirSync(fixturesDir).filter((name) => name.endsWith('.screen'));
  assert.ok(names.length > 0);
  for (const name of names) assert.doesNotThrow(() => loadFixture(name), name);
});
