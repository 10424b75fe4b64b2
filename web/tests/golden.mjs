// SPDX-License-Identifier: MIT
// The golden screens of the end-to-end tests (tests/e2e/fixtures/*.screen),
// read as the tmux tests read them, and compared with what xterm.js shows.
// Their format is tests/e2e/fixtures/FORMAT.md; golden.test.mjs checks that
// this reader refuses what the harness's refuses.
import { readFileSync } from 'node:fs';
import { basename, dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

export const kRows = 25;
export const kColumns = 80;

export const fixturesDir = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'tests',
                                'e2e', 'fixtures');

const kNames = ['black', 'blue', 'green', 'cyan', 'red', 'magenta', 'brown', 'light grey',
                'dark grey', 'light blue', 'light green', 'light cyan', 'light red',
                'light magenta', 'yellow', 'bright white'];

// One glyph per cell; a combining accent stays with the character before it.
export function splitGlyphs(text) {
  const glyphs = [];
  for (const ch of text) {
    if (/\p{M}/u.test(ch) && glyphs.length > 0) glyphs[glyphs.length - 1] += ch;
    else glyphs.push(ch);
  }
  return glyphs;
}

function colorOfCode(code) {
  if (code >= '0' && code <= '9') return code.charCodeAt(0) - 48;
  if (code >= 'A' && code <= 'V') return code.charCodeAt(0) - 65 + 10;
  return -1;
}

const unchecked = (code) => code === ' ' || code === '.';

export function colorCode(number) {
  if (number < 0 || number > 31) return '?';
  return number < 10 ? String(number) : String.fromCharCode(65 + number - 10);
}

function describeColor(number) {
  if (number < 0) return 'a colour outside the 16';
  return `colour ${number} (${kNames[number % 16]}${number >= 16 ? ', blinking' : ''})`;
}

function describe(cell) {
  let text = `"${cell.glyph}" in ${describeColor(colorNumber(cell))}`;
  if (cell.bg !== 0) text += ` on ${cell.bg < 0 ? 'an odd background' : kNames[cell.bg]}`;
  if (cell.bold) text += ', bold';
  if (cell.reverse) text += ', reversed';
  return text;
}

export function colorNumber(cell) {
  return cell.fg < 0 ? -1 : cell.fg + (cell.blink ? 16 : 0);
}

const where = (row, column) => `row ${row}, column ${column}`;

export function parseGolden(text, name = 'golden') {
  const golden = { name, rows: new Array(kRows).fill(null), othersBlank: true, cursor: null,
                   visibility: 'any' };
  let lastRow = 0;
  text.split('\n').forEach((raw, index) => {
    const line = raw.endsWith('\r') ? raw.slice(0, -1) : raw;
    const fail = (why) => { throw new Error(`${name}:${index + 1}: ${why}`); };
    if (line.startsWith('   ') && lastRow !== 0) {
      const codes = line.slice(3);
      if (codes.length > kColumns) fail('more than 80 colour codes');
      for (const code of codes) {
        if (!unchecked(code) && colorOfCode(code) < 0) fail(`not a colour code: '${code}'`);
      }
      golden.rows[lastRow - 1].colors = codes;
      lastRow = 0;
      return;
    }
    lastRow = 0;
    if (line.trim() === '' || line.startsWith('#')) return;
    if (line.startsWith('cursor ')) {
      const words = line.slice(7).split(' ');
      if (golden.cursor) fail('cursor given twice');
      if (words.length < 2 || words.length > 3) fail('cursor ROW COLUMN [on|off|any]');
      const [row, column] = [Number(words[0]), Number(words[1])];
      if (!(row >= 1 && row <= kRows && column >= 1 && column <= kColumns + 1)) {
        fail('cursor outside the screen');
      }
      golden.cursor = { row, column };
      const shown = words[2] ?? 'any';
      if (!['on', 'off', 'any'].includes(shown)) fail('cursor visibility is on, off or any');
      golden.visibility = shown;
      return;
    }
    if (line === 'others any' || line === 'others blank') {
      golden.othersBlank = line === 'others blank';
      return;
    }
    const match = /^(\d\d)(?:([ <])(.*))?$/.exec(line);
    if (!match) fail('expected a row line like "01 text"');
    const row = Number(match[1]);
    if (row < 1 || row > kRows) fail('row outside 1 to 25');
    if (golden.rows[row - 1]) fail(`row ${row} given twice`);
    const glyphs = splitGlyphs(match[3] ?? '');
    if (glyphs.length > kColumns) fail('more than 80 characters');
    golden.rows[row - 1] = { glyphs, colors: '', prefixOnly: match[2] === '<' };
    lastRow = row;
  });
  return golden;
}

export function loadFixture(fileName) {
  const path = join(fixturesDir, fileName);
  return parseGolden(readFileSync(path, 'utf8'), basename(path));
}

// Nothing when the screen matches; otherwise where and how it first
// differs, in reading order, the cursor last. `screen` is what
// PageSession.screen() gives: cells[row-1][column-1] and the cursor.
export function firstDifference(golden, screen) {
  for (let row = 1; row <= kRows; ++row) {
    const expected = golden.rows[row - 1];
    const cells = screen.cells[row - 1];
    if (!expected) {
      if (!golden.othersBlank) continue;
      for (let column = 1; column <= kColumns; ++column) {
        const found = cells[column - 1];
        if (found.glyph !== ' ') {
          return `${where(row, column)}: expected a blank row, found ${describe(found)}`;
        }
      }
      continue;
    }
    for (let column = 1; column <= kColumns; ++column) {
      const index = column - 1;
      const found = cells[index];
      const code = index < expected.colors.length ? expected.colors[index] : ' ';
      const color = unchecked(code) ? -1 : colorOfCode(code);
      let glyph = null;
      if (index < expected.glyphs.length) glyph = expected.glyphs[index];
      else if (!expected.prefixOnly) glyph = ' ';
      const glyphWrong = glyph !== null && glyph !== found.glyph;
      const colorWrong = color >= 0 && (colorNumber(found) !== color || found.bg !== 0);
      if (glyphWrong || colorWrong) {
        let wanted = glyph !== null ? `"${glyph}"` : 'any character';
        if (color >= 0) wanted += ` in ${describeColor(color)}`;
        return `${where(row, column)}: expected ${wanted}, found ${describe(found)}`;
      }
    }
  }
  if (golden.cursor) {
    const { row, column } = golden.cursor;
    const placeWrong = screen.cursorRow !== row || screen.cursorColumn !== column;
    const shownWrong = (golden.visibility === 'on' && !screen.cursorVisible) ||
                       (golden.visibility === 'off' && screen.cursorVisible);
    if (placeWrong || shownWrong) {
      let wanted = where(row, column);
      if (golden.visibility !== 'any') wanted += golden.visibility === 'on' ? ', shown' : ', hidden';
      return `cursor: expected ${wanted}, found ${where(screen.cursorRow, screen.cursorColumn)}` +
             (screen.cursorVisible ? ', shown' : ', hidden');
    }
  }
  return null;
}

// The screen in the golden format, for failure messages.
export function dump(screen) {
  const lines = [`cursor ${screen.cursorRow} ${screen.cursorColumn} ` +
                 `${screen.cursorVisible ? 'on' : 'off'}`];
  screen.cells.forEach((cells, index) => {
    const text = cells.map((c) => c.glyph).join('').trimEnd();
    const codes = cells.map((c) => (c.glyph === ' ' && c.fg === 7 && c.bg === 0 && !c.blink
      ? ' ' : colorCode(colorNumber(c)))).join('').trimEnd();
    if (text === '' && codes === '') return;
    lines.push(`${String(index + 1).padStart(2, '0')} ${text}`);
    if (codes !== '') lines.push(`   ${codes}`);
  });
  return lines.join('\n');
}

// The rows of a golden screen as text, trailing blanks trimmed, for the rows
// it gives whole.
export function goldenRowText(golden, row) {
  const expected = golden.rows[row - 1];
  return expected ? expected.glyphs.join('').trimEnd() : null;
}
