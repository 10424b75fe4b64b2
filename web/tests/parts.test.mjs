// SPDX-License-Identifier: MIT
// The page's parts that need no browser, run by node as the page runs
// them: the console's font size for the room it has, the key bar's bytes,
// the sheet's text, the typed bytes waiting for the program.
//
// Run: node --test web/tests/
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { loadParts } from './page_parts.mjs';
import { blinkPhaseMs } from './version.mjs';

describe('the console\'s font size for its room', () => {
  const { fontSizeFor, cellsFit } = loadParts('fit.js');
  // At 16 px the cells measure 770 x 425 (80 x 25 of 9.625 x 17).
  const cells = { width: 770, height: 425 };
  const at16 = (room, bounds = {}) => fontSizeFor({ now: 16, cells, room, smallest: 4,
                                                    largest: 16, ...bounds });
  // [what, room, bounds, size, whole]
  const cases = [
    ['room to spare: the largest size', { width: 2000, height: 2000 }, {}, 16, true],
    ['the width is short: in step with it', { width: 385, height: 1000 }, {}, 8, true],
    ['the height is short: in step with it', { width: 2000, height: 212.5 }, {}, 8, true],
    ['the shorter side wins', { width: 577.5, height: 318.75 }, {}, 12, true],
    ['down to a half pixel, never above', { width: 500, height: 1000 }, {}, 10, true],
    ['no largest: it grows with the room', { width: 1540, height: 850 },
     { largest: Infinity }, 32, true],
    // 10 px cells are 17 px ones at 16 px: 16 * 10 / 17 = 9.41, up to 9.5.
    ['too short for legible rows: the legible size, taller than the room',
     { width: 770, height: 100 }, { legibleCellHeight: 10 }, 9.5, false],
    ['legible rows that fit: the size that fills the room',
     { width: 770, height: 300 }, { legibleCellHeight: 10 }, 11, true],
    ['the width bounds the legible size', { width: 385, height: 50 },
     { legibleCellHeight: 10 }, 8, false],
    ['the legible size is never above the largest', { width: 2000, height: 50 },
     { largest: 9, legibleCellHeight: 10 }, 9, false],
    ['never below the smallest', { width: 10, height: 10 }, {}, 4, false],
    ['a room of nothing (a window being resized) keeps the smallest',
     { width: -20, height: -5 }, { legibleCellHeight: 10 }, 4, false],
  ];
  for (const [what, room, bounds, size, whole] of cases) {
    test(what, () => assert.deepEqual({ ...at16(room, bounds) }, { size, whole }));
  }

  test('from any size the same room gives the same size', () => {
    const room = { width: 600, height: 300 };
    const from8 = fontSizeFor({ now: 8, cells: { width: 385, height: 212.5 }, room, smallest: 4,
                                largest: 16 });
    assert.equal(from8.size, at16(room).size);
  });

  test('cells fit their room to a hundredth of a pixel; in width alone when not whole', () => {
    const room = { width: 100, height: 50 };
    assert.equal(cellsFit({ width: 100.005, height: 50 }, room), true);
    assert.equal(cellsFit({ width: 100.02, height: 50 }, room), false);
    assert.equal(cellsFit({ width: 100, height: 50.02 }, room), false);
    assert.equal(cellsFit({ width: 100, height: 80 }, room, false), true);
    assert.equal(cellsFit({ width: 100.02, height: 80 }, room, false), false);
  });
});

describe('the key bar\'s bytes', () => {
  const { kBarKeys, kRepeatingKeys } = loadParts('key_bar.js');
  const bytes = (applicationCursor) => Object.fromEntries(
    kBarKeys.map((key) => [key.label, key.bytes(applicationCursor)]));

  // What xterm.js sends for each real key, in both cursor key modes.
  const cases = [
    ['Échap', '\x1b', '\x1b'], ['Tab', '\t', '\t'], ['Inser', '\x1b[2~', '\x1b[2~'],
    ['Suppr', '\x1b[3~', '\x1b[3~'], ['Début', '\x1b[H', '\x1bOH'], ['Fin', '\x1b[F', '\x1bOF'],
    ['←', '\x1b[D', '\x1bOD'], ['→', '\x1b[C', '\x1bOC'],
    ['Ctrl+←', '\x1b[1;5D', '\x1b[1;5D'], ['Ctrl+→', '\x1b[1;5C', '\x1b[1;5C'],
    ['Entrée', '\r', '\r'], ['Rupture', '\x03', '\x03'], ['Légende', '\x14', '\x14'],
  ];
  test('each key, in the bar\'s order, in the normal and the application cursor mode', () => {
    assert.deepEqual(Array.from(kBarKeys, (key) => key.label), cases.map(([label]) => label));
    assert.deepEqual(bytes(false), Object.fromEntries(cases.map(([l, normal]) => [l, normal])));
    assert.deepEqual(bytes(true), Object.fromEntries(cases.map(([l, , app]) => [l, app])));
  });

  test('the keys that repeat are keys of the bar that move or remove', () => {
    for (const label of kRepeatingKeys) {
      assert.ok(kBarKeys.some((key) => key.label === label), label);
    }
    assert.ok(!kRepeatingKeys.has('Entrée') && !kRepeatingKeys.has('Rupture'));
  });
});

describe('the sheet\'s text', () => {
  const { sheetRows, rowsText, kSheetMenu } = loadParts('sheet.js');
  const screen = (menu, question) => {
    const rows = Array.from({ length: 25 }, (_, i) => (i < 19 ? `row ${i + 1}` : ''));
    rows[kSheetMenu.menuRow] = menu;
    rows[kSheetMenu.questionRow] = question;
    return rows;
  };
  const waiting = { row: kSheetMenu.questionRow, column: kSheetMenu.answerColumn };

  test('the final menu waiting under a sheet: the sheet without the menu\'s two rows', () => {
    const sheet = sheetRows(screen('1 quit 2 debut', '?'), waiting);
    assert.equal(sheet.length, 25);
    assert.equal(sheet[0], 'row 1');
    assert.equal(sheet[kSheetMenu.menuRow], '');
    assert.equal(sheet[kSheetMenu.questionRow], '');
  });

  const notASheet = [
    ['another menu', screen('1 quit 2 fin', '?'), waiting],
    ['another question', screen('1 quit 2 debut', '? 1'), waiting],
    ['the answer typed', screen('1 quit 2 debut', '?'), { ...waiting, column: 3 }],
    ['the cursor on another row', screen('1 quit 2 debut', '?'), { ...waiting, row: 4 }],
  ];
  for (const [what, rows, cursor] of notASheet) {
    test(`no sheet: ${what}`, () => assert.equal(sheetRows(rows, cursor), null));
  }

  const texts = [
    ['each row ended by a line feed, blank ones inside kept', ['a', '', 'b'], 'a\n\nb\n'],
    ['blank rows at the end left out', ['a', 'b', '', ''], 'a\nb\n'],
    ['a blank screen is no text', ['', ''], ''],
  ];
  for (const [what, rows, text] of texts) {
    test(`rows as text: ${what}`, () => assert.equal(rowsText(rows), text));
  }
});

describe('the typed bytes waiting for the program', () => {
  const { makeTypedKeys } = loadParts('typed_keys.js');
  const bytes = (...values) => new Uint8Array(values);

  test('taken oldest first, across chunks, up to the room given', () => {
    const typed = makeTypedKeys();
    typed.push(bytes(1, 2, 3));
    typed.push(bytes(4, 5));
    assert.deepEqual([...typed.take(2)], [1, 2]);
    assert.deepEqual([...typed.take(2)], [3, 4]);
    assert.deepEqual([...typed.take(10)], [5]);
    assert.deepEqual([...typed.take(10)], []);
  });

  test('dropped bytes are gone; an empty push keeps nothing', () => {
    const typed = makeTypedKeys();
    typed.push(bytes(1));
    assert.equal(typed.pending(), true);
    typed.drop();
    typed.push(bytes());
    assert.equal(typed.pending(), false);
    assert.deepEqual([...typed.take(10)], []);
  });

  test('a wait ends at once with bytes waiting, on a push, or at its deadline', async () => {
    const typed = makeTypedKeys();
    typed.push(bytes(7));
    await typed.wait(-1);
    typed.take(1);
    const pushed = typed.wait(-1);
    typed.push(bytes(8));
    await pushed;
    typed.take(1);
    const started = Date.now();
    await typed.wait(30);
    assert.ok(Date.now() - started >= 25, 'the deadline ended the wait');
  });

  test('a wait without a deadline waits for a push', async () => {
    const typed = makeTypedKeys();
    let ended = false;
    typed.wait(-1).then(() => { ended = true; });
    await new Promise((r) => setTimeout(r, 30));
    assert.equal(ended, false);
    typed.push(bytes(1));
    await new Promise((r) => setTimeout(r, 0));
    assert.equal(ended, true);
  });
});

describe('the run\'s lines, an update at a time', () => {
  const { makeRunLines } = loadParts('run_text.js');
  const full = 'x'.repeat(78) + 'to';   // a row filled to column 80
  // Each case: the updates in turn ([text, answer shown before it]) and the
  // lines each gives.
  const cases = [
    ['rows, then a question up to its prompt',
     [['Quelmar\nRègle\nDextérité ', '']], [['Quelmar', 'Règle', 'Dextérité']]],
    ['a row filled to its last column goes on in the next',
     [[`${full}\ntal\nForce `, '']], [[`${full}tal`, 'Force']]],
    ['the answer typed is left out of its line',
     [['Dextérité ', ''], ['10\nForce ', '10']], [['Dextérité'], ['Force']]],
    ['what the program wrote after the answer stays',
     [['Dextérité ', ''], ['12*Rupture*\nAppuyez\n', '12']],
     [['Dextérité'], ['*Rupture*', 'Appuyez']]],
    ['a line the answer alone ends gives nothing; the next question does',
     [['? ', ''], ['1\n', '1']], [['?'], []]],
    ['a question written again on a line of its own is read again',
     [['Dextérité ', ''], ['\nDextérité ', '']], [['Dextérité'], ['Dextérité']]],
    ['blank rows say nothing', [['\n\nRace\n', '']], [['Race']]],
    ['a question that spans a full row',
     [[`${full}\nchoix :`, '']], [[`${full}choix :`]]],
  ];
  for (const [what, steps, expected] of cases) {
    test(what, () => {
      const lines = makeRunLines();
      assert.deepEqual(steps.map(([text, answer]) => Array.from(lines.update(text, answer).lines)),
                       expected);
    });
  }

  test('whether an update asks: it ends on a question not yet heard', () => {
    const lines = makeRunLines();
    assert.equal(lines.update('Titre\nDextérité ', '').asked, true);
    assert.equal(lines.update('10\nFin\n', '10').asked, false);
  });
});

describe('the words said while the answer is edited', () => {
  const { editingKey, editingWords } = loadParts('answer_line.js');
  const line = (text, caret, insert = false) => ({ text, caret, insert });
  // [key bytes, before, after, followed as text, words]
  const cases = [
    ['\x1b[2~', line('12', 2), line('12', 2, true), true, 'insertion'],
    ['\x1b[2~', line('12', 2, true), line('12', 2), true, 'remplacement'],
    ['\x1b', line('12', 2), line('', 0), true, 'ligne effacée'],
    ['\x1b', line('', 0), line('', 0), true, ''],
    ['\x1b[D', line('1 3', 3), line('1 3', 2), false, '3'],
    ['\x1bOD', line('1 3', 2), line('1 3', 1), false, 'espace'],
    ['\x1b[F', line('1 3', 0), line('1 3', 3), false, 'fin'],
    ['\x1b[D', line('12', 0), line('12', 0), false, ''],
    ['\x1b[D', line('1 3', 3), line('1 3', 2), true, ''],
    ['\x7f', line('123', 3), line('12', 2), false, '3'],
    ['\x1b[3~', line('123', 0), line('23', 0), false, '1'],
    ['\x7f', line('', 0), line('', 0), false, ''],
    ['\x7f', line('123', 3), line('12', 2), true, ''],
    ['7', line('', 0), line('7', 1), false, ''],
  ];
  for (const [bytes, before, after, asText, words] of cases) {
    test(`${JSON.stringify(bytes)} from ${JSON.stringify(before)}${asText ? ', as text' : ''}`,
         () => assert.equal(editingWords(editingKey(bytes), before, after, asText), words));
  }
});

describe('the look', () => {
  const { lookOptions } = loadParts('look.js');
  test('blinking text at the PC\'s rate, none with less motion', () => {
    assert.equal(lookOptions({ highContrast: false, lessMotion: false }).blinkIntervalDuration,
                 blinkPhaseMs);
    assert.equal(lookOptions({ highContrast: true, lessMotion: false }).blinkIntervalDuration,
                 blinkPhaseMs);
    assert.equal(lookOptions({ highContrast: false, lessMotion: true }).blinkIntervalDuration, 0);
  });
});
