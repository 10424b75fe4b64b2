// SPDX-License-Identifier: MIT
// The web page in a real browser: Debian's Chromium opens the built file,
// the keys are typed as real key events into xterm.js, and the screen is
// read back from xterm.js cell by cell, colour and blink included, against
// the golden screens of the tmux tests. Every page must also stay quiet: no
// console error or warning and no request beyond its own file.
//
// Run: node --test web/tests/   (after bash web/build.sh)
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, existsSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { goldenRowText, loadFixture } from './golden.mjs';
import { versionText } from './version.mjs';
import {
  buildDir, kFinalQuestion, kRaceQuestion, kTens, pageBuilt, pagePath, pagesForTests, phone,
  purchase, toFinalMenu,
} from './page_session.mjs';

assert.ok(pageBuilt(), `no page at ${buildDir}: build it first with bash web/build.sh`);
mkdirSync(join(buildDir, 'screens'), { recursive: true });

// The copy button writes to the clipboard; the tests read it back.
const pages = pagesForTests({ clipboard: true });
const openPage = () => pages.open();

const clipboardText = () => pages.current().tab.evaluate(() => navigator.clipboard.readText());

// Every row a golden screen gives whole, as the text the buttons hand out
// (the blank rows at its end left out); the rows named in `blank` hand out
// nothing.
function assertRowsMatchGolden(text, golden, blank = []) {
  assert.ok(text.endsWith('\n') && !text.endsWith('\n\n'),
            'each row ended by a line feed, no blank row at the end');
  const rows = text.split('\n').slice(0, -1);
  assert.ok(rows.length <= 25, `${rows.length} rows`);
  while (rows.length < 25) rows.push('');
  for (let row = 1; row <= 25; ++row) {
    const expected = blank.includes(row) ? '' : goldenRowText(golden, row);
    if (expected !== null && (blank.includes(row) || !golden.rows[row - 1].prefixOnly)) {
      assert.equal(rows[row - 1], expected, `row ${row}`);
    }
  }
}

// The final menu under a sheet, which the sheet's text leaves out.
const kMenuRows = [21, 22];

describe('the golden screens of the tmux tests, in the page', () => {
  const human = toFinalMenu(kTens, '2', '1');
  const cases = [
    { name: 'title', fixture: 'title_first_prompt.screen', play: async () => {} },
    {
      name: 'rejected_line',
      fixture: 'rejected_line.screen',
      play: async (s) => s.play([['Dextérité ', 'abc']]),
    },
    {
      name: 'sheet_human',
      fixture: 'sheet_human_final_menu.screen',
      play: async (s) => s.play(human),
    },
    {
      name: 'sheet_sylphelin',
      fixture: 'sheet_sylphelin_final_menu.screen',
      play: async (s) => s.play(toFinalMenu(kTens, '6', '1')),
    },
    {
      name: 'restart',
      fixture: 'restart_final_menu.screen',
      play: async (s) => s.play([...human, [kFinalQuestion, '2']]),
    },
    {
      name: 'legend',
      fixture: 'keys_legend.screen',
      play: async (s) => {
        await s.waitForQuestion('Dextérité ');
        await s.type('1');
        await s.press('t', 'Control');
      },
    },
    {
      name: 'farewell',
      fixture: 'sheet_human_farewell.screen',
      play: async (s) => s.play([...human, [kFinalQuestion, '1']]),
      ended: true,
    },
  ];
  for (const c of cases) {
    test(c.name, async () => {
      const s = await openPage();
      await c.play(s);
      await s.waitForGolden(loadFixture(c.fixture));
      await s.screenshot(c.name);
      if (c.ended) await s.waitForRun('ended');
    });
  }

  test('break key: *Rupture*, the closing message, a key, the end', async () => {
    const s = await openPage();
    await s.waitForQuestion('Dextérité ');
    await s.type('12');
    await s.press('Home');
    await s.waitForCursor(5, 11);
    await s.press('c', 'Control');
    const waiting = await s.waitForGolden(loadFixture('keys_break_wait.screen'));
    assert.equal(waiting.cursorVisible, false, 'no cursor while the key is awaited');
    await s.screenshot('break_wait');
    // Keys typed during the pause before the wait are dropped: press until
    // the run ends.
    const end = Date.now() + 10000;
    while (await s.tab.evaluate(() => document.body.dataset.run) !== 'ended') {
      assert.ok(Date.now() < end, 'the run did not end after a key');
      await s.type('x');
      await new Promise((r) => setTimeout(r, 100));
    }
    await s.waitForGolden(loadFixture('keys_break_end.screen'));
    await s.screenshot('break_end');
  });
});

describe('the page', () => {
  test('names its character set in its first 1024 bytes, and says what it is in French',
       () => {
    const bytes = readFileSync(pagePath);
    assert.match(bytes.subarray(0, 1024).toString('latin1'), /<meta charset="utf-8">/i);
    const description = /<meta name="description" content="([^"]+)">/.exec(bytes.toString('utf8'));
    assert.ok(description, 'no description');
    assert.match(description[1], /personnage/);
  });

  // Served from this machine at the pace of a slow phone network, the page
  // comes in pieces: nothing moves as the console takes its place.
  test('no layout shift as the page loads in pieces', async () => {
    const server = createServer((request, response) => {
      response.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
      response.end(readFileSync(pagePath));
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    const tab = await pages.browser().newPage();
    try {
      await tab.setViewport(phone(412, 823));
      await tab.setCacheEnabled(false);
      const cdp = await tab.createCDPSession();
      await cdp.send('Network.enable');
      await cdp.send('Network.emulateNetworkConditions', {
        offline: false, latency: 150, downloadThroughput: 200 * 1024, uploadThroughput: 50 * 1024,
      });
      await tab.evaluateOnNewDocument(() => {
        window.shifts = [];
        new PerformanceObserver((list) => {
          for (const shift of list.getEntries()) {
            if (!shift.hadRecentInput) window.shifts.push(shift.value);
          }
        }).observe({ type: 'layout-shift', buffered: true });
      });
      await tab.goto(`http://127.0.0.1:${server.address().port}/`, { waitUntil: 'load',
                                                                   timeout: 30000 });
      await tab.waitForFunction(() => document.body.dataset.run === 'running',
                                { timeout: 10000 });
      // Until the program has drawn its first question.
      await tab.waitForFunction(() => window.quelmar.term.buffer.active.cursorY === 4,
                                { timeout: 10000 });
      await tab.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 300))));
      assert.deepEqual(await tab.evaluate(() => window.shifts), []);
    } finally {
      await tab.close();
      server.close();
    }
  });

  test(`is French, named ${versionText}, and the console has the focus`, async () => {
    const s = await openPage();
    assert.equal(await s.tab.evaluate(() => document.documentElement.lang), 'fr');
    assert.equal(await s.tab.title(), versionText);
    await s.waitForQuestion('Dextérité ');
    assert.equal(await s.tab.evaluate(() => document.activeElement.classList
      .contains('xterm-helper-textarea')), true, 'typing goes to the console at once');
  });

  test('blinking text blinks: the title is drawn and hidden in turn', async () => {
    const s = await openPage();
    await s.waitForQuestion('Dextérité ');
    const phases = new Set();
    const end = Date.now() + 2000;
    while (phases.size < 2 && Date.now() < end) {
      phases.add(await s.tab.evaluate(() => {
        const row = document.querySelectorAll('.xterm-rows > div')[0];
        return [...row.querySelectorAll('span')]
          .filter((span) => span.textContent.includes('Quelmar'))
          .some((span) => span.classList.contains('xterm-blink-hidden'));
      }));
      await new Promise((r) => setTimeout(r, 40));
    }
    assert.deepEqual([...phases].sort(), [false, true]);
    // Text that does not blink stays drawn.
    const steady = await s.tab.evaluate(() => {
      const row = document.querySelectorAll('.xterm-rows > div')[2];
      return row.querySelectorAll('.xterm-blink-hidden').length;
    });
    assert.equal(steady, 0);
  });

  test('the cursor: an underline in overwrite mode, a block in insert mode', async () => {
    const s = await openPage();
    await s.waitForQuestion('Dextérité ');
    assert.equal(await s.cursorShape(), 'underline');
    await s.press('Insert');
    await s.tab.waitForFunction(() =>
      document.querySelector('.xterm-rows .xterm-cursor-block') !== null, { timeout: 5000 });
    await s.press('ArrowLeft');  // a cursor key ends insert mode
    await s.tab.waitForFunction(() =>
      document.querySelector('.xterm-rows .xterm-cursor-underline') !== null, { timeout: 5000 });
  });

  test('a pasted flood of digits rings a few bells, not one a digit', async () => {
    const s = await openPage();
    await s.waitForQuestion('Dextérité ');
    // Sound is allowed from the first key on.
    await s.type('1');
    await s.tab.waitForFunction(() => window.quelmar.audioState?.() === 'running',
                                { timeout: 5000 });
    const started = Date.now();
    await s.tab.evaluate(() => window.quelmar.term.paste('7'.repeat(100000)));
    // Keys are read in turn: once Home has moved the cursor, the flood is read.
    await s.press('Home');
    await s.waitForCursor(5, 11);
    const seconds = (Date.now() - started) / 1000;
    const bells = await s.tab.evaluate(() => window.quelmar.bells);
    assert.ok(bells >= 1, 'the full line beeps');
    assert.ok(bells <= 1 + seconds * 10, `${bells} bells in ${seconds} s`);
  });

  test('a key that beeps rings the bell; a key that does nothing does not', async () => {
    const s = await openPage();
    await s.waitForQuestion('Dextérité ');
    await s.press('F1');
    await s.press('ArrowUp');
    await s.tab.waitForFunction(() => window.quelmar.bells > 0, { timeout: 5000 });
    await s.type('7');
    await s.waitForCursor(5, 12);
    assert.equal(await s.tab.evaluate(() => window.quelmar.bells), 1);
    assert.ok(['sound', 'flash'].includes(await s.tab.evaluate(() => window.quelmar.lastBell)));
  });
});

describe('the key table, typed in the page', () => {
  // Each case at the first question, whose answer starts at column 11 of
  // row 5: the keys, then the line and the cursor column they leave.
  const cases = [
    { keys: ['12345', 'Home', 'Delete'], line: '2345', column: 11 },
    { keys: ['12345', 'Home', 'End'], line: '12345', column: 16 },
    { keys: ['123', 'Backspace'], line: '12', column: 13 },
    { keys: ['12 34', '^ArrowLeft'], line: '12 34', column: 14 },
    { keys: ['12 34', '^ArrowLeft', '^ArrowLeft'], line: '12 34', column: 11 },
    { keys: ['12 34', 'Home', '^ArrowRight'], line: '12 34', column: 14 },
    { keys: ['12345', 'Home', 'Insert', '9'], line: '912345', column: 12 },
    { keys: ['12345', 'Home', '9'], line: '92345', column: 12 },
    { keys: ['123', 'Escape'], line: '', column: 11 },
    { keys: ['1', 'Tab', '2'], line: '1       2', column: 20 },
    { keys: ['12', 'ArrowLeft', 'ArrowLeft', 'ArrowRight'], line: '12', column: 12 },
  ];
  const named = new Set(['Home', 'End', 'Delete', 'Backspace', 'Insert', 'Escape', 'Tab',
                         'ArrowLeft', 'ArrowRight']);
  for (const c of cases) {
    test(c.keys.join(' '), async () => {
      const s = await openPage();
      await s.waitForQuestion('Dextérité ');
      for (const key of c.keys) {
        if (key.startsWith('^')) await s.press(key.slice(1), 'Control');
        else if (named.has(key)) await s.press(key);
        else await s.type(key);
      }
      const screen = await s.waitFor((x) => {
        const text = x.cells[4].map((cell) => cell.glyph).join('').trimEnd();
        return text === `Dextérité ${c.line}`.trimEnd() && x.cursorRow === 5 &&
               x.cursorColumn === c.column;
      }, `row 5 "Dextérité ${c.line}" with the cursor at column ${c.column}`);
      assert.equal(screen.cursorVisible, true);
    });
  }

  test('Ctrl+C with a selection copies it and does not break the run', async () => {
    const s = await openPage();
    await s.waitForQuestion('Dextérité ');
    const box = await s.tab.evaluate(() => {
      const r = document.querySelector('.xterm-screen').getBoundingClientRect();
      return { x: r.x, y: r.y, width: r.width, height: r.height };
    });
    const cellWidth = box.width / 80;
    const cellHeight = box.height / 25;
    await s.tab.mouse.move(box.x + 1, box.y + cellHeight / 2);
    await s.tab.mouse.down();
    await s.tab.mouse.move(box.x + cellWidth * 12 - 1, box.y + cellHeight / 2, { steps: 5 });
    await s.tab.mouse.up();
    await s.press('c', 'Control');
    await s.tab.waitForFunction(() => !window.quelmar.term.hasSelection(), { timeout: 5000 });
    assert.equal(await clipboardText(), versionText);
    await s.typeLine('10');
    await s.waitForQuestion('Force ');
  });
});

describe('the buttons under the console', () => {
  test('Nouvelle partie starts a new run once the run has ended', async () => {
    const s = await openPage();
    const button = '#new-run';
    await s.waitForQuestion('Dextérité ');
    assert.equal(await s.tab.$eval(button, (b) => b.disabled), true, 'no new run while one goes on');
    await s.play([...toFinalMenu(kTens, '2', '1'), [kFinalQuestion, '1']]);
    await s.waitForRun('ended');
    assert.equal(await s.tab.$eval(button, (b) => b.disabled), false);
    await s.tab.click(button);
    await s.waitForGolden(loadFixture('title_first_prompt.screen'));
    await s.screenshot('new_run');
    assert.equal(await s.tab.evaluate(() => document.body.dataset.run), 'running');
    assert.equal(await s.tab.$eval(button, (b) => b.disabled), true);
    // The keys go to the new run, which reaches its race menu.
    await s.play(purchase(['15', '14', '13', '11', '10', '10']));
    await s.waitForGolden(loadFixture('purchase_total_race_menu.screen'));
    await s.waitForQuestion(kRaceQuestion);
  });

  test('Copier la feuille puts the sheet\'s 25 rows on the clipboard as text', async () => {
    const s = await openPage();
    await s.play(toFinalMenu(kTens, '6', '1'));
    const golden = loadFixture('sheet_sylphelin_final_menu.screen');
    await s.waitForGolden(golden);
    await s.tab.click('#copy-sheet');
    await s.tab.waitForFunction(() => document.getElementById('notice').textContent !== '',
                                { timeout: 5000 });
    assertRowsMatchGolden(await clipboardText(), golden, kMenuRows);
    // The focus is back on the console: the answer goes to the final menu.
    await s.type('1');
    await s.waitForCursor(22, 4);
  });

  test('Légende types Ctrl+T, which a browser keeps for itself', async () => {
    const s = await openPage();
    await s.waitForQuestion('Dextérité ');
    await s.type('1');
    await s.waitForCursor(5, 12);
    await s.tab.click('#legend');
    await s.waitForGolden(loadFixture('keys_legend.screen'));
    // The focus is back on the console: typing goes on where it was.
    await s.type('0');
    await s.waitForCursor(5, 13);
  });

  test('Enregistrer downloads the sheet\'s 25 rows as quelmar.txt', async () => {
    const s = await openPage();
    const downloads = mkdtempSync(join(tmpdir(), 'quelmar-downloads-'));
    try {
      const cdp = await s.tab.createCDPSession();
      await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
      await s.play(toFinalMenu(kTens, '2', '2'));
      const golden = loadFixture('sheet_human_final_menu.screen');
      await s.waitForGolden(golden);
      await s.tab.click('#save-sheet');
      const file = join(downloads, 'quelmar.txt');
      const end = Date.now() + 10000;
      while (!existsSync(file)) {
        assert.ok(Date.now() < end, 'no quelmar.txt downloaded');
        await new Promise((r) => setTimeout(r, 50));
      }
      assertRowsMatchGolden(readFileSync(file, 'utf8'), golden, kMenuRows);
    } finally {
      rmSync(downloads, { recursive: true, force: true });
    }
  });

  test('the sheet after 1 quit: the farewell scrolled it, the copy starts at its first row',
       async () => {
    const s = await openPage();
    await s.play([...toFinalMenu(kTens, '2', '1'), [kFinalQuestion, '1']]);
    await s.waitForGolden(loadFixture('sheet_human_farewell.screen'));
    await s.waitForRun('ended');
    await s.tab.click('#copy-sheet');
    await s.tab.waitForFunction(() => document.getElementById('notice').textContent !== '',
                                { timeout: 5000 });
    assertRowsMatchGolden(await clipboardText(), loadFixture('sheet_human_final_menu.screen'),
                          kMenuRows);
  });

  test('before any sheet, the copy is the screen; after a new pass, the last sheet', async () => {
    const s = await openPage();
    await s.waitForQuestion('Dextérité ');
    await s.tab.click('#copy-sheet');
    await s.tab.waitForFunction(() => document.getElementById('notice').textContent !== '',
                                { timeout: 5000 });
    assertRowsMatchGolden(await clipboardText(), loadFixture('title_first_prompt.screen'));
    // A second pass to a second sheet: the copy is that one.
    await s.play([...toFinalMenu(kTens, '2', '1'), [kFinalQuestion, '2'],
                  ...toFinalMenu(kTens, '6', '1')]);
    const second = loadFixture('sheet_sylphelin_final_menu.screen');
    await s.waitForGolden(second);
    await s.typeLine('1');
    await s.waitForRun('ended');
    await s.tab.click('#copy-sheet');
    await s.tab.waitForFunction(async () => (await navigator.clipboard.readText())
      .startsWith('Dextérité :  11'), { timeout: 5000 });
    assertRowsMatchGolden(await clipboardText(), second, kMenuRows);
  });

  test('a notice takes the place of the last and moves nothing', async () => {
    const s = await openPage();
    await s.waitForQuestion('Dextérité ');
    const boxes = () => s.tab.evaluate(() => ['console', 'controls', 'notice', 'help']
      .map((id) => JSON.stringify(document.getElementById(id).getBoundingClientRect())));
    const before = await boxes();
    await s.tab.click('#copy-sheet');
    await s.tab.waitForFunction(() => document.getElementById('notice').textContent !== '',
                                { timeout: 5000 });
    assert.deepEqual(await boxes(), before);
    const downloads = mkdtempSync(join(tmpdir(), 'quelmar-downloads-'));
    try {
      const cdp = await s.tab.createCDPSession();
      await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
      await s.tab.click('#save-sheet');
      await s.tab.waitForFunction(() => document.getElementById('notice').textContent ===
                                  'Feuille enregistrée dans quelmar.txt.', { timeout: 5000 });
      assert.deepEqual(await boxes(), before);
    } finally {
      rmSync(downloads, { recursive: true, force: true });
    }
  });
});
