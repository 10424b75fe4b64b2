// SPDX-License-Identifier: MIT
// The page on phones and tablets, in Chromium's mobile emulation (a
// viewport that grows to wide content, touch events, a coarse pointer):
// the console fits the window, a tap gives it the focus, the key bar types
// the PC keys a phone lacks, a drag scrolls the page and a long press
// selects. Every page must stay quiet, as in page.test.mjs.
//
// Run: node --test web/tests/   (after bash web/build.sh)
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { loadFixture } from './golden.mjs';
import { versionText } from './version.mjs';
import {
  buildDir, kAttributePrompts, kTens, pageBuilt, pagesForTests, phone, purchase, toFinalMenu,
} from './page_session.mjs';

assert.ok(pageBuilt(), `no page at ${buildDir}: build it first with bash web/build.sh`);
mkdirSync(join(buildDir, 'screens'), { recursive: true });

const kPortrait = phone(390, 844);
const kLandscape = phone(844, 390);

// The long press copies what it selected; the tests read it back.
const pages = pagesForTests({ clipboard: true });
const openPage = (viewport) => pages.open({ viewport });

const pause = (ms) => new Promise((r) => setTimeout(r, ms));

// How the page lies in the window: the visual viewport, the layout's width,
// the cells, the key bar and the hint.
function layout() {
  const cells = document.querySelector('.xterm-screen').getBoundingClientRect();
  const bar = document.getElementById('key-bar');
  const hint = document.getElementById('turn-hint');
  const box = (r) => ({ top: r.top, left: r.left, right: r.right, bottom: r.bottom });
  return {
    viewport: { width: visualViewport.width, height: visualViewport.height,
                scale: visualViewport.scale },
    pageWidth: document.documentElement.scrollWidth,
    cells: box(cells),
    cellHeight: cells.height / 25,
    bar: bar.hidden ? null : box(bar.getBoundingClientRect()),
    hint: getComputedStyle(hint).display !== 'none' ? box(hint.getBoundingClientRect()) : null,
    hintText: hint.textContent,
    hintWhole: hint.scrollWidth <= hint.clientWidth,
    cursorRow: (() => {
      const row = window.quelmar.term.buffer.active.cursorY;
      const cell = cells.height / 25;
      return { top: cells.top + row * cell, bottom: cells.top + (row + 1) * cell };
    })(),
    legibleCellHeight: QuelmarParts.kLegibleCellHeight,
    fontSize: window.quelmar.term.options.fontSize,
  };
}

// The cells lie inside what the window shows, above the key bar, and the
// page is no wider than the window.
function assertFits(place, width, height) {
  assert.equal(place.viewport.scale, 1, 'the page is not zoomed out to fit');
  assert.equal(place.viewport.width, width);
  assert.ok(place.pageWidth <= width, `the page is ${place.pageWidth} px wide in ${width}`);
  assert.ok(place.cells.left >= 0 && place.cells.right <= width,
            `cells from ${place.cells.left} to ${place.cells.right} px across ${width}`);
  const floor = place.bar ? place.bar.top : height;
  assert.ok(place.cells.top >= 0 && place.cells.bottom <= floor,
            `cells from ${place.cells.top} to ${place.cells.bottom} px down, ${floor} free`);
}

describe('the console fits the window', () => {
  const cases = [
    { name: 'phone_portrait', viewport: kPortrait, bar: true, hint: true, hintOneLine: true },
    { name: 'phone_landscape', viewport: kLandscape, bar: true, hint: false, minCell: 12 },
    { name: 'phone_narrow', viewport: phone(320, 568), bar: true, hint: true },
    { name: 'phone_narrow_landscape', viewport: phone(568, 320), bar: true, hint: false },
    { name: 'tablet_portrait', viewport: phone(768, 1024), bar: true, hint: false },
    { name: 'desktop_small', viewport: { width: 600, height: 400 }, bar: false, hint: false },
  ];
  for (const c of cases) {
    test(`${c.name}: ${c.viewport.width} x ${c.viewport.height}`, async () => {
      const s = await openPage(c.viewport);
      await s.waitForQuestion(kAttributePrompts[0]);
      await s.tab.evaluate(() => new Promise(requestAnimationFrame));
      const place = await s.tab.evaluate(layout);
      assertFits(place, c.viewport.width, c.viewport.height);
      assert.equal(place.bar !== null, c.bar, 'the key bar on touch screens only');
      assert.equal(place.hint !== null, c.hint, 'the hint to turn the phone, upright only');
      if (c.hint) {
        assert.match(place.hintText, /paysage/);
        assert.ok(place.hintWhole, 'the hint shows all its text');
        // On the narrowest phones it takes two lines rather than lose its end.
        if (c.hintOneLine) {
          assert.ok(place.hint.bottom - place.hint.top < 20, 'the hint is one line');
        }
        assert.ok(place.hint.right <= c.viewport.width);
      }
      if (c.minCell) {
        assert.ok(place.cellHeight >= c.minCell, `cells ${place.cellHeight} px high`);
      }
      if (c.viewport.isMobile) await s.screenshot(c.name);
    });
  }

  test('turning the phone and the keyboard taking room choose the size again', async () => {
    const s = await openPage(kPortrait);
    await s.waitForQuestion(kAttributePrompts[0]);
    const upright = await s.tab.evaluate(layout);
    // Turned sideways, then with the on-screen keyboard over half of it
    // (the page shrinks with it), then without.
    for (const [viewport, keyboard] of [[kLandscape, false], [phone(844, 200), true],
                                        [kLandscape, false]]) {
      const before = await s.tab.evaluate(() => window.quelmar.term.options.fontSize);
      await s.tab.setViewport(viewport);
      await s.tab.waitForFunction((size) => window.quelmar.term.options.fontSize !== size,
                                  { timeout: 5000 }, before);
      await s.tab.evaluate(() => new Promise(requestAnimationFrame));
      const place = await s.tab.evaluate(layout);
      if (keyboard) {
        assertQuestionInSight(place, viewport.width);
      } else {
        assertFits(place, viewport.width, viewport.height);
        assert.ok(place.cellHeight > upright.cellHeight,
                  `cells ${place.cellHeight} px high at ${viewport.width} x ${viewport.height}`);
      }
    }
    // The screen is drawn again at the new size, the question still waiting.
    await s.waitForQuestion(kAttributePrompts[0]);
  });
});

// The cells at least the legible height (or, on a window too narrow for
// 80 columns of it, as wide as the window), inside its width, and the
// cursor's row (the question and its answer) with the row above it between
// the top of the window and the key bar.
function assertQuestionInSight(place, width, narrow = false) {
  if (narrow) {
    assert.ok(place.cells.right - place.cells.left >= width * 0.85,
              `cells ${place.cells.right - place.cells.left} px wide in ${width}`);
  } else {
    assert.ok(place.cellHeight >= place.legibleCellHeight - 0.01,
              `cells ${place.cellHeight} px high, below ${place.legibleCellHeight}`);
  }
  assert.ok(place.cells.left >= 0 && place.cells.right <= width,
            `cells from ${place.cells.left} to ${place.cells.right} px across ${width}`);
  assert.ok(place.pageWidth <= width, `the page is ${place.pageWidth} px wide in ${width}`);
  const floor = place.bar ? place.bar.top : place.viewport.height;
  assert.ok(place.cursorRow.top - place.cellHeight >= -0.5 && place.cursorRow.bottom <= floor + 0.5,
            `the cursor's row from ${place.cursorRow.top} to ${place.cursorRow.bottom} px, ` +
            `${floor} free`);
}

describe('sideways with the on-screen keyboard up', () => {
  // The keyboard leaves the layout viewport 55% shorter (the page shrinks
  // with it); the race menu is the longest question: 12 rows.
  const kKeyboardLeaves = 0.45;
  // The narrowest, upright, is too narrow for 80 legible columns.
  const phones = [[568, 320], [653, 280], [800, 360], [844, 390], [280, 653, 'narrow']];
  for (const [width, height, narrow] of phones) {
    const up = Math.round(height * kKeyboardLeaves);
    test(`${width} x ${height}, ${up} px left: the race question and its answer in sight`,
         async () => {
      const s = await openPage(phone(width, up));
      await s.play(purchase(kTens));
      await s.waitForQuestion('choix :');
      await s.tab.evaluate(() => new Promise(requestAnimationFrame));
      const asked = await s.tab.evaluate(layout);
      assertQuestionInSight(asked, width, narrow);
      await s.type('2');
      await s.waitForCursor(23, 9);
      await s.tab.evaluate(() => new Promise(requestAnimationFrame));
      const answered = await s.tab.evaluate(layout);
      assertQuestionInSight(answered, width, narrow);
      console.log(`${width} x ${height} with the keyboard up (${width} x ${up}): cells ` +
                  `${answered.cellHeight.toFixed(2)} px high, font ${answered.fontSize} px`);
      await s.screenshot(`keyboard_up_${width}x${height}`);
    });
  }
});

describe('touches on the console', () => {
  test('a tap gives the console the focus, and types nothing', async () => {
    const s = await openPage(kPortrait);
    await s.waitForQuestion(kAttributePrompts[0]);
    await s.tab.evaluate(() => document.activeElement.blur());
    await s.tap('.xterm-screen');
    await s.tab.waitForFunction(() => document.activeElement.classList
      .contains('xterm-helper-textarea'), { timeout: 5000 });
    await s.type('7');
    await s.waitForCursor(5, 12);
    assert.equal(await s.tab.evaluate(() => window.quelmar.bells), 0);
  });

  test('the on-screen keyboard: digits first, Enter labelled to send, letters a key away',
       async () => {
    const s = await openPage(kPortrait);
    await s.waitForQuestion(kAttributePrompts[0]);
    const kind = () => s.tab.evaluate(() => {
      const area = document.querySelector('.xterm-helper-textarea');
      return [area.getAttribute('inputmode'), area.getAttribute('enterkeyhint'),
              document.activeElement === area];
    });
    assert.deepEqual(await kind(), ['numeric', 'send', true]);
    await s.tap('#key-bar button:last-child');
    assert.deepEqual(await kind(), ['text', 'send', true]);
    assert.equal(await s.tab.$eval('#key-bar button:last-child', (b) => b.textContent), '123');
    await s.tap('#key-bar button:last-child');
    assert.deepEqual(await kind(), ['numeric', 'send', true]);
  });

  test('a drag scrolls the page the console lies on, and sends no key', async () => {
    const s = await openPage(kLandscape);
    await s.waitForQuestion(kAttributePrompts[0]);
    const tall = await s.tab.evaluate(() => document.documentElement.scrollHeight - innerHeight);
    assert.ok(tall > 50, 'the page is taller than the window');
    const box = await s.cellsBox();
    const x = box.x + box.width / 2;
    await s.tab.touchscreen.touchStart(x, box.y + box.height - 20);
    for (let step = 1; step <= 10; ++step) {
      await s.tab.touchscreen.touchMove(x, box.y + box.height - 20 - step * 20);
    }
    await s.tab.touchscreen.touchEnd();
    await s.tab.waitForFunction(() => scrollY > 20, { timeout: 5000 });
    await pause(200);
    assert.equal(await s.tab.evaluate(() => window.quelmar.bells), 0, 'no cursor key beeped');
  });

  test('two fingers zoom the page; while zoomed in, the font stays', async () => {
    const s = await openPage(kLandscape);
    await s.waitForQuestion(kAttributePrompts[0]);
    const size = await s.tab.evaluate(() => window.quelmar.term.options.fontSize);
    const box = await s.cellsBox();
    const [x, y] = [box.x + box.width / 2, box.y + box.height / 2];
    const fingers = (apart) => [{ x: x - apart, y, id: 1 }, { x: x + apart, y, id: 2 }];
    const cdp = await s.tab.createCDPSession();
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: fingers(20) });
    for (let apart = 25; apart <= 100; apart += 5) {
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: fingers(apart) });
    }
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await s.tab.waitForFunction(() => visualViewport.scale > 1.5, { timeout: 5000 });
    await s.tab.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 100))));
    assert.equal(await s.tab.evaluate(() => window.quelmar.term.options.fontSize), size);
    assert.equal(await s.tab.evaluate(() => window.quelmar.bells), 0);
  });

  test('a long press selects from its cell, the finger extends it, the text is copied',
       async () => {
    const s = await openPage(kLandscape);
    await s.waitForQuestion(kAttributePrompts[0]);
    const box = await s.cellsBox();
    const cell = (column, row) => [box.x + (column - 0.5) * box.width / 80,
                                   box.y + (row - 0.5) * box.height / 25];
    // Row 5 reads "Dextérité ": from its first cell to its ninth.
    await s.tab.touchscreen.touchStart(...cell(1, 5));
    // Held still, the finger starts a selection of its cell.
    await s.tab.waitForFunction(() => window.quelmar.term.getSelection() === 'D',
                                { timeout: 5000 });
    await s.tab.touchscreen.touchMove(...cell(5, 5));
    await s.tab.touchscreen.touchMove(...cell(9, 5));
    await s.tab.touchscreen.touchEnd();
    assert.equal(await s.tab.evaluate(() => window.quelmar.term.getSelection()), 'Dextérité');
    await s.tab.waitForFunction(async () => await navigator.clipboard.readText() === 'Dextérité',
                                { timeout: 5000 });
    assert.equal(await s.tab.evaluate(() => scrollY), 0, 'the page did not move');
    // The question still waits for its line.
    await s.type('9');
    await s.waitForCursor(5, 12);
  });
});

// The keys of the bar, in order.
const kLabels = ['Échap', 'Tab', 'Inser', 'Suppr', 'Début', 'Fin', '←', '→', 'Ctrl+←',
                 'Ctrl+→', 'Entrée', 'Rupture', 'Légende', 'ABC'];

describe('the key bar', () => {
  test('each key is a button named by its label', async () => {
    const s = await openPage(kPortrait);
    await s.waitForQuestion(kAttributePrompts[0]);
    const bar = await s.tab.$('#key-bar');
    const tree = await s.tab.accessibility.snapshot({ root: bar, interestingOnly: false });
    const buttons = [];
    const walk = (node) => {
      if (node.role === 'button') buttons.push(node.name);
      for (const child of node.children ?? []) walk(child);
    };
    walk(tree);
    assert.deepEqual(buttons, kLabels);
  });

  test('each key sends the bytes xterm.js sends for the real key', async () => {
    const s = await openPage(kPortrait);
    await s.waitForQuestion(kAttributePrompts[0]);
    // Every byte sequence typed, whatever sent it.
    await s.tab.evaluate(() => {
      window.sent = [];
      window.quelmar.term.onData((data) => window.sent.push(data));
    });
    const cases = [
      ['Échap', 'Escape'], ['Tab', 'Tab'], ['Inser', 'Insert'], ['Suppr', 'Delete'],
      ['Début', 'Home'], ['Fin', 'End'], ['←', 'ArrowLeft'], ['→', 'ArrowRight'],
      ['Ctrl+←', 'ArrowLeft', 'Control'], ['Ctrl+→', 'ArrowRight', 'Control'],
      ['Entrée', 'Enter'], ['Rupture', 'c', 'Control'],
    ];
    const sent = async (act) => {
      await s.tab.evaluate(() => { window.sent = []; });
      await act();
      await s.tab.waitForFunction(() => window.sent.length > 0, { timeout: 5000 });
      return s.tab.evaluate(() => window.sent.join(''));
    };
    const compare = async (mode) => {
      for (const [label, key, modifier] of cases) {
        const index = kLabels.indexOf(label) + 1;
        const tapped = await sent(() => s.tap(`#key-bar button:nth-child(${index})`));
        // The real key, in the console: once the break has ended the run,
        // the focus is on "Nouvelle partie".
        const typed = await sent(async () => {
          await s.tab.evaluate(() => window.quelmar.term.focus());
          await s.press(key, modifier);
        });
        assert.equal(JSON.stringify(tapped), JSON.stringify(typed), `${label}, ${mode}`);
      }
    };
    await compare('normal cursor keys');
    // In the application cursor mode xterm.js sends ESC O for the arrows,
    // Home and End.
    await s.tab.evaluate(() => new Promise((r) => window.quelmar.term.write('\x1b[?1h', r)));
    await compare('application cursor keys');
  });

  test('taps edit the line: 12, Début, Suppr, Entrée answer 2; the focus stays, the page too',
       async () => {
    const s = await openPage(kLandscape);
    await s.waitForQuestion(kAttributePrompts[0]);
    const key = (label) => s.tap(`#key-bar button:nth-child(${kLabels.indexOf(label) + 1})`);
    await s.type('12');
    await key('Début');
    await s.waitForCursor(5, 11);
    await key('Suppr');
    await key('Entrée');
    await s.waitForQuestion(kAttributePrompts[1]);
    const screen = await s.screen();
    assert.equal(screen.cells[4].map((c) => c.glyph).join('').trimEnd(), 'Dextérité 2');
    assert.equal(await s.tab.evaluate(() => document.activeElement.classList
      .contains('xterm-helper-textarea')), true, 'the console kept the focus');
    assert.equal(await s.tab.evaluate(() => scrollY), 0, 'the page did not scroll');
  });

  test('a key held down repeats, as on a keyboard; a tap sends it once', async () => {
    const s = await openPage(kLandscape);
    await s.waitForQuestion(kAttributePrompts[0]);
    await s.type('12345');
    await s.waitForCursor(5, 16);
    const left = `#key-bar button:nth-child(${kLabels.indexOf('←') + 1})`;
    await s.tap(left);
    await s.waitForCursor(5, 15);
    await pause(700);
    assert.equal((await s.screen()).cursorColumn, 15, 'a tap moves one cell');
    const box = await (await s.tab.$(left)).boundingBox();
    await s.tab.touchscreen.touchStart(box.x + box.width / 2, box.y + box.height / 2);
    await s.waitForCursor(5, 11);
    await s.tab.touchscreen.touchEnd();
    await pause(300);
    const screen = await s.screen();
    assert.equal(screen.cursorColumn, 11);
    assert.equal(screen.cells[4].map((c) => c.glyph).join('').trimEnd(), 'Dextérité 12345');
    assert.equal(await s.tab.evaluate(() => window.quelmar.bells), 0);
  });

  test('a whole pass to the sheet with digits typed and Entrée tapped', async () => {
    const s = await openPage(kLandscape);
    for (const [prompt, line] of toFinalMenu(kTens, '2', '1')) {
      await s.waitForQuestion(prompt);
      await s.type(line);
      await s.tap(`#key-bar button:nth-child(${kLabels.indexOf('Entrée') + 1})`);
    }
    await s.waitForGolden(loadFixture('sheet_human_final_menu.screen'));
    await s.screenshot('phone_landscape_sheet');
  });

  test('Légende and Rupture: the legend on row 25, then the break', async () => {
    const s = await openPage(kPortrait);
    await s.waitForQuestion(kAttributePrompts[0]);
    await s.type('1');
    await s.tap(`#key-bar button:nth-child(${kLabels.indexOf('Légende') + 1})`);
    await s.waitForGolden(loadFixture('keys_legend.screen'));
    await s.type('2');
    await s.press('Home');
    await s.tap(`#key-bar button:nth-child(${kLabels.indexOf('Rupture') + 1})`);
    await s.waitFor((x) => x.cells[4].map((c) => c.glyph).join('').startsWith('Dextérité 12*Rupture*'),
                    'the break after 12');
  });

  test('the button shows the bar on a desktop too, and the console makes room', async () => {
    const s = await openPage({ width: 1024, height: 600 });
    await s.waitForQuestion(kAttributePrompts[0]);
    assert.equal(await s.tab.$eval('#key-bar', (b) => b.hidden), true);
    assert.equal(await s.tab.$eval('#show-keys', (b) => b.getAttribute('aria-pressed')), 'false');
    await s.tab.click('#show-keys');
    assert.equal(await s.tab.$eval('#show-keys', (b) => b.getAttribute('aria-pressed')), 'true');
    await s.tab.waitForFunction(() => {
      const r = document.querySelector('.xterm-screen').getBoundingClientRect();
      const bar = document.getElementById('key-bar');
      return !bar.hidden && r.bottom <= bar.getBoundingClientRect().top;
    }, { timeout: 5000 });
    // The bar's Légende stands for the button under the console.
    assert.equal(await s.tab.$eval('#legend', (b) => getComputedStyle(b).display), 'none');
    await s.tab.click(`#key-bar button:nth-child(${kLabels.indexOf('Fin') + 1})`);
    await s.type('4');
    await s.waitForCursor(5, 12);
    await s.tab.click('#show-keys');
    assert.equal(await s.tab.$eval('#key-bar', (b) => b.hidden), true);
  });
});

describe('the keyboard alone on a phone, with the key bar', () => {
  const kOrder = ['copy-sheet', 'save-sheet', 'show-keys', 'high-contrast',
                  ...kLabels.map((label) => `key ${label}`), 'console'];
  // The element with the focus, with its focus ring, and where it lies
  // against the window and the key bar's row of keys.
  const focused = () => {
    const active = document.activeElement;
    const inConsole = active.classList.contains('xterm-helper-textarea');
    const r = (inConsole ? document.querySelector('.xterm-screen') : active)
      .getBoundingClientRect();
    const style = getComputedStyle(active);
    const ring = inConsole || style.outlineStyle === 'none'
      ? 0 : parseFloat(style.outlineWidth) + parseFloat(style.outlineOffset);
    const bar = document.getElementById('key-bar');
    const b = bar.getBoundingClientRect();
    return {
      name: inConsole ? 'console' : active.id || `key ${active.textContent}`,
      inBar: bar.contains(active),
      top: r.top - ring, bottom: r.bottom + ring, left: r.left - ring, right: r.right + ring,
      barTop: b.top, width: innerWidth,
      row: { top: b.top + bar.clientTop, left: b.left + bar.clientLeft,
             bottom: b.top + bar.clientTop + bar.clientHeight,
             right: b.left + bar.clientLeft + bar.clientWidth },
    };
  };
  // What the focus lands on is in sight, its ring whole: inside the window
  // and above the key bar, or for a key inside the bar's row.
  const assertInSight = (place) => {
    const box = place.inBar ? place.row
      : { top: 0, left: 0, bottom: place.barTop, right: place.width };
    assert.ok(place.top >= box.top - 0.5 && place.bottom <= box.bottom + 0.5 &&
              place.left >= box.left - 0.5 && place.right <= box.right + 0.5 &&
              place.left >= 0 && place.right <= place.width + 0.5,
              `${place.name} out of sight: ${JSON.stringify(place)}`);
  };

  for (const [name, viewport] of [['upright', kPortrait], ['sideways', kLandscape]]) {
    test(`${name}: Tab goes round the buttons and the keys, each in sight, back to the console`,
         async () => {
      const s = await openPage(viewport);
      await s.waitForQuestion(kAttributePrompts[0]);
      await s.press('Tab', 'Shift');
      const seen = [];
      for (let i = 0; i <= kOrder.length && seen.at(-1)?.name !== 'console'; ++i) {
        if (i > 0) await s.press('Tab');
        seen.push(await s.tab.evaluate(focused));
      }
      assert.deepEqual(seen.map((place) => place.name), kOrder);
      seen.forEach(assertInSight);
      // The program saw none of it; the question goes on.
      assert.equal(await s.tab.evaluate(() => window.quelmar.bells), 0);
      await s.type('7');
      await s.waitForCursor(5, 12);
    });
  }

  test('a run ended by Rupture: Nouvelle partie in sight, Enter, a fresh run the bar types in',
       async () => {
    const s = await openPage(kLandscape);
    const key = (label) => s.tap(`#key-bar button:nth-child(${kLabels.indexOf(label) + 1})`);
    await s.waitForQuestion(kAttributePrompts[0]);
    await s.type('12');
    await key('Rupture');
    await s.waitFor((x) => x.cells[5].map((c) => c.glyph).join('').startsWith('Appuyez'),
                    'the key wait after the break');
    // Keys in the short pause after the break are dropped: tap until one ends the run.
    const end = Date.now() + 5000;
    while (await s.tab.evaluate(() => document.body.dataset.run) !== 'ended') {
      assert.ok(Date.now() < end, 'a tap on Entrée never ended the run');
      await key('Entrée');
      await pause(100);
    }
    await s.tab.waitForFunction(() => document.activeElement.id === 'new-run', { timeout: 5000 });
    assertInSight(await s.tab.evaluate(focused));
    // A keyboard beside the phone: Enter on it.
    await s.press('Enter');
    await s.waitForRun('running');
    await s.waitForQuestion(kAttributePrompts[0]);
    const place = await s.tab.evaluate(focused);
    assert.equal(place.name, 'console');
    assertInSight(place);
    // The new run's text starts afresh: its first update, the title first.
    const lines = await s.tab.$eval('#run-text', (log) => [...log.children].map((update) =>
      [...update.childNodes].map((node) => node.textContent).filter((text) => text !== ''))
      .flat());
    assert.equal(lines[0], versionText);
    assert.ok(!lines.some((line) => line.includes('Rupture')), lines.join('\n'));
    await s.type('12');
    await key('Début');
    await key('Suppr');
    await key('Entrée');
    await s.waitForQuestion(kAttributePrompts[1]);
    const row = (await s.screen()).cells[4].map((c) => c.glyph).join('').trimEnd();
    assert.equal(row, 'Dextérité 2');
  });
});
