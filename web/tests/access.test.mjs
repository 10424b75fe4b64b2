// SPDX-License-Identifier: MIT
// The page for every player, in Chromium: the run as text in a live region
// and in the accessibility tree, the keyboard alone, an axe-core audit with
// and without more contrast, the "Contraste élevé" button, no motion where
// the system asks for it, and text that grows with the browser's text size.
// Every page must stay quiet, as in page.test.mjs.
//
// Run: node --test web/tests/   (after bash web/build.sh)
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { goldenRowText, loadFixture } from './golden.mjs';
import { versionText } from './version.mjs';
import {
  buildDir, kAdjustQuestion, kFinalQuestion, kTens, pageBuilt, pagesForTests, phone, toFinalMenu,
} from './page_session.mjs';

assert.ok(pageBuilt(), `no page at ${buildDir}: build it first with bash web/build.sh`);

const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'),
                               'utf8');

const pages = pagesForTests();
// The page with the system's wishes given from before it loads.
const openPage = (media = {}) => pages.open({ media });

const pause = (ms) => new Promise((r) => setTimeout(r, ms));

// The live region's updates, in order, each as its lines.
const updates = (s) => s.tab.$eval('#run-text', (log) => [...log.children].map((update) =>
  [...update.childNodes].filter((node) => node.nodeType === Node.TEXT_NODE)
    .map((node) => node.textContent)));
const logLines = async (s) => (await updates(s)).flat();

async function waitForLine(s, wanted, what) {
  const end = Date.now() + 10000;
  for (;;) {
    const lines = await logLines(s);
    if (lines.some(wanted)) return updates(s);
    assert.ok(Date.now() < end, `no line ${what} in the live region:\n${lines.join('\n')}`);
    await pause(20);
  }
}

const wholePass = [...toFinalMenu(kTens, '2', '1'), [kFinalQuestion, '1']];

// A golden screen's rows as the lines a screen reader hears: blank rows
// left out, trailing blanks trimmed.
const goldenLines = (golden, rows) => rows.map((row) => goldenRowText(golden, row))
  .filter((text) => text !== null && text !== '');

describe('the run as text for screen readers', () => {
  test('a polite log beside the console, after its French heading, unnamed', async () => {
    const s = await openPage();
    const region = await s.tab.$eval('#run-text', (log) => ({
      role: log.getAttribute('role'),
      live: log.getAttribute('aria-live'),
      name: log.getAttribute('aria-label'),
      heading: log.previousElementSibling.textContent,
      besideConsole: log.previousElementSibling.previousElementSibling.id,
    }));
    assert.deepEqual(region, { role: 'log', live: 'polite', name: null,
                               heading: 'Texte de la partie', besideConsole: 'console' });
  });

  test('after load: one update, the title then the first question up to its prompt',
       async () => {
    const s = await openPage();
    await s.waitForQuestion('Dextérité ');
    const all = await waitForLine(s, (line) => line === 'Dextérité', '"Dextérité"');
    assert.equal(all.length, 1, JSON.stringify(all));
    // The screen wraps the rule at column 80; the line goes on whole.
    const title = loadFixture('title_first_prompt.screen');
    const [name, author, rule] = goldenLines(title, [1, 2, 3]);
    assert.deepEqual(all[0], [name, author, rule + goldenRowText(title, 4), 'Dextérité']);
  });

  test('a whole pass: one update an answer, each question last, no answer read again',
       async () => {
    const s = await openPage();
    await s.play(wholePass);
    await s.waitForRun('ended');
    const all = await waitForLine(s, (line) => line.startsWith('Pour Tout contact'),
                                  'of the farewell');
    // The title, six attributes, the race, the modification, the level menu,
    // the final menu, then the farewell: an update each.
    assert.equal(all.length, 11, all.map((u) => u.join(' / ')).join('\n'));
    const prompts = ['Dextérité', 'Force', 'Endurance', 'Perception', 'Volonté', 'Charisme',
                     'choix :', kAdjustQuestion.trim(), 'Choix :', '?'];
    prompts.forEach((prompt, i) => assert.equal(all[i].at(-1), prompt, `update ${i}`));
    for (const update of all.slice(1)) {
      assert.ok(!/^\d/.test(update[0]) || update[0].startsWith('1 '),
                `an answer read again: ${update.join(' / ')}`);
    }
    // The race menu whole and in order, as the screen shows it.
    const rows = (first, last) => Array.from({ length: last - first + 1 }, (_, i) => first + i);
    assert.deepEqual(all[6].slice(1),
                     goldenLines(loadFixture('purchase_total_race_menu.screen'), rows(12, 23)));
    // The sheet: every row of the screen, once, in order, with its menu.
    assert.deepEqual(all[9], goldenLines(loadFixture('sheet_human_final_menu.screen'),
                                         rows(1, 22)));
    assert.deepEqual(all[10], [`Merci d'avoir utilisé ${versionText}`,
                               'Pour Tout contact écrivez moi à: quelmar@example.org']);
  });

  test('a rejected line, then the break key: the report, *Rupture*, the key wait', async () => {
    const s = await openPage();
    await s.play([['Dextérité ', 'abc']]);
    await s.waitForQuestion('Dextérité ');
    await waitForLine(s, (line) => line === 'Recommencer depuis le début', 'of the rejection');
    await s.type('12');
    await s.press('c', 'Control');
    const all = await waitForLine(s, (line) => line.startsWith('Appuyez sur une touche'),
                                  'of the key wait');
    // The answers stay out; what the program wrote after the second does not.
    assert.deepEqual(all.slice(1), [['Recommencer depuis le début', 'Dextérité'],
                                    ['*Rupture*',
                                     'Appuyez sur une touche pour retourner au système']]);
  });

  test('Chromium\'s accessibility tree: the question, the French names', async () => {
    const s = await openPage();
    await s.waitForQuestion('Dextérité ');
    await waitForLine(s, (line) => line === 'Dextérité', '"Dextérité"');
    const names = [];
    const walk = (node) => {
      names.push(`${node.role}:${node.name ?? ''}`);
      for (const child of node.children ?? []) walk(child);
    };
    walk(await s.tab.accessibility.snapshot());
    for (const wanted of ['heading:Texte de la partie', 'log:', `StaticText:${versionText}`,
                          'StaticText:Dextérité', 'group:Console de Quelmar',
                          'textbox:Réponse', 'button:Contraste élevé']) {
      assert.ok(names.includes(wanted), `no ${wanted} in\n${names.join('\n')}`);
    }
    assert.ok(!names.some((n) => n.includes('Terminal input')), 'an English name is left');
  });
});

describe('the answer heard while it is typed', () => {
  // The console's text area: its text and caret.
  const field = (s) => s.tab.evaluate(() => {
    const area = document.querySelector('.xterm-helper-textarea');
    return { text: area.value, caret: area.selectionStart };
  });
  const heard = (s) => s.tab.$eval('#heard', (e) => e.textContent);
  const named = new Set(['Home', 'End', 'Delete', 'Backspace', 'Insert', 'Escape', 'Tab',
                         'ArrowLeft', 'ArrowRight']);
  async function typeKeys(s, keys) {
    for (const key of keys) {
      if (key.startsWith('^')) await s.press(key.slice(1), 'Control');
      else if (named.has(key)) await s.press(key);
      else await s.type(key);
    }
  }
  async function waitForField(s, text, caret) {
    const end = Date.now() + 5000;
    for (;;) {
      const now = await field(s);
      if (now.text === text && now.caret === caret) return;
      assert.ok(Date.now() < end, `the text area holds ${JSON.stringify(now)}, not ` +
                                  `${JSON.stringify({ text, caret })}`);
      await pause(20);
    }
  }

  // With a keyboard the text area holds the answer, its caret where the
  // cursor is; the words said beside it.
  const cases = [
    { keys: ['12'], text: '12', caret: 2, words: '' },
    { keys: ['123', 'ArrowLeft', 'ArrowLeft'], text: '123', caret: 1, words: '' },
    { keys: ['123', 'Home', 'Delete'], text: '23', caret: 0, words: '' },
    { keys: ['123', 'Backspace'], text: '12', caret: 2, words: '' },
    { keys: ['12', 'Insert'], text: '12', caret: 2, words: 'insertion' },
    { keys: ['12', 'Insert', 'Insert'], text: '12', caret: 2, words: 'remplacement' },
    { keys: ['12', 'Escape'], text: '', caret: 0, words: 'ligne effacée' },
    { keys: ['1', 'Tab'], text: '1       ', caret: 8, words: '' },
  ];
  for (const c of cases) {
    test(`${c.keys.join(' ')}: "${c.text}" at ${c.caret}${c.words ? `, "${c.words}"` : ''}`,
         async () => {
      const s = await openPage();
      await s.waitForQuestion('Dextérité ');
      await typeKeys(s, c.keys);
      await waitForField(s, c.text, c.caret);
      assert.equal(await heard(s), c.words);
    });
  }

  test('Enter: the next question starts with an empty text area', async () => {
    const s = await openPage();
    await s.waitForQuestion('Dextérité ');
    await s.typeLine('10');
    await s.waitForQuestion('Force ');
    await waitForField(s, '', 0);
    await s.type('9');
    await waitForField(s, '9', 1);
  });

  test('on a touch screen the text area is left to its keyboard; the words say the rest',
       async () => {
    const s = await pages.open({ viewport: phone(844, 390) });
    await s.waitForQuestion('Dextérité ');
    await s.type('1 3');
    await s.waitForCursor(5, 14);
    assert.notEqual((await field(s)).text, '1 3', 'the answer is in the text area');
    const steps = [['ArrowLeft', '3'], ['ArrowLeft', 'espace'], ['End', 'fin'],
                   ['Backspace', '3'], ['Home', '1'], ['Delete', '1']];
    for (const [key, words] of steps) {
      await s.tab.$eval('#heard', (e) => e.replaceChildren());
      await s.press(key);
      await s.tab.waitForFunction((w) => document.getElementById('heard').textContent === w,
                                  { timeout: 5000 }, words);
    }
  });

  test('the toggles say their state; the legend is read when it comes and when it goes',
       async () => {
    const s = await openPage();
    await s.waitForQuestion('Dextérité ');
    const notice = () => s.tab.$eval('#notice', (e) => e.textContent);
    const pressed = (id) => s.tab.$eval(`#${id}`, (b) => b.getAttribute('aria-pressed'));
    await s.tab.click('#legend');
    await s.tab.waitForFunction(() => document.getElementById('legend')
      .getAttribute('aria-pressed') === 'true', { timeout: 5000 });
    assert.equal(await notice(), 'Légende : 1 2 3 4 5 6 7 8 9 10.');
    await s.press('t', 'Control');
    await s.tab.waitForFunction(() => document.getElementById('legend')
      .getAttribute('aria-pressed') === 'false', { timeout: 5000 });
    assert.equal(await notice(), 'Légende masquée.');
    await s.tab.click('#high-contrast');
    assert.equal(await notice(), 'Contraste élevé activé.');
    assert.equal(await pressed('high-contrast'), 'true');
    await s.tab.click('#show-keys');
    assert.equal(await notice(), 'Barre de touches affichée.');
    assert.equal(await pressed('show-keys'), 'true');
    await s.tab.evaluate(() => localStorage.clear());
  });
});

describe('the keyboard alone', () => {
  const activeId = (s) => s.tab.evaluate(() => {
    const active = document.activeElement;
    return active.classList.contains('xterm-helper-textarea') ? 'console' : active.id;
  });

  test('Shift+Tab leaves the console for the buttons, Tab from the last comes back',
       async () => {
    const s = await openPage();
    await s.waitForQuestion('Dextérité ');
    assert.equal(await activeId(s), 'console');
    await s.press('Tab', 'Shift');
    const seen = [await activeId(s)];
    for (let i = 0; i < 10 && seen.at(-1) !== 'console'; ++i) {
      await s.press('Tab');
      seen.push(await activeId(s));
    }
    // "Nouvelle partie" waits, disabled, for the end of the run.
    assert.deepEqual(seen, ['copy-sheet', 'save-sheet', 'legend', 'show-keys',
                            'high-contrast', 'console']);
    // The program saw neither key: no beep, no blanks; typing goes on there.
    assert.equal(await s.tab.evaluate(() => window.quelmar.bells), 0);
    await s.type('7');
    await s.waitForCursor(5, 12);
  });

  test('every button shows its focus', async () => {
    const s = await openPage();
    await s.waitForQuestion('Dextérité ');
    await s.press('Tab', 'Shift');
    for (let i = 0; i < 5; ++i) {
      const look = await s.tab.evaluate(() => {
        const style = getComputedStyle(document.activeElement);
        return { id: document.activeElement.id, outline: style.outlineStyle,
                 width: parseFloat(style.outlineWidth) };
      });
      assert.equal(look.outline, 'solid', look.id);
      assert.ok(look.width >= 2, `${look.id}: ${look.width}px`);
      await s.press('Tab');
    }
  });

  test('in a small window a key brings the console back into sight; a click leaves the page',
       async () => {
    const s = await pages.open({ viewport: { width: 600, height: 400 } });
    await s.waitForQuestion('Dextérité ');
    const look = () => s.tab.evaluate(() => ({
      scrollY,
      consoleTop: document.querySelector('.xterm-screen').getBoundingClientRect().top,
      notice: document.getElementById('notice').textContent,
      noticeBottom: document.getElementById('notice').getBoundingClientRect().bottom,
    }));
    // The buttons lie below the console: the player scrolls down to them.
    await s.tab.evaluate(() => scrollTo(0, document.documentElement.scrollHeight));
    const low = await look();
    assert.ok(low.scrollY > 0 && low.consoleTop < 0, JSON.stringify(low));
    await s.tab.click('#copy-sheet');
    await s.tab.waitForFunction(() => document.getElementById('notice').textContent !== '');
    const clicked = await look();
    assert.equal(clicked.scrollY, low.scrollY, 'the page stays where the player put it');
    assert.ok(clicked.noticeBottom <= 400, 'the notice is in sight');
    assert.equal(await activeId(s), 'console');
    // By the keyboard alone: Shift+Tab to the button, Enter, and the console
    // the focus goes back to is shown.
    await s.press('Tab', 'Shift');
    assert.equal(await activeId(s), 'copy-sheet');
    await s.press('Enter');
    await s.tab.waitForFunction(() => document.querySelector('.xterm-screen')
      .getBoundingClientRect().top >= 0, { timeout: 5000 });
    assert.equal(await activeId(s), 'console');
    await s.type('7');
    await s.waitForCursor(5, 12);
  });

  test('when a run ends the focus goes to Nouvelle partie, Enter starts the next', async () => {
    const s = await openPage();
    await s.play(wholePass);
    await s.waitForRun('ended');
    await s.tab.waitForFunction(() => document.activeElement.id === 'new-run',
                                { timeout: 5000 });
    await s.press('Enter');
    await s.waitForRun('running');
    await s.waitForQuestion('Dextérité ');
    assert.equal(await activeId(s), 'console');
    const lines = await logLines(s);
    assert.equal(lines[0], versionText, 'the new run\'s text starts afresh');
  });
});

// The colour xterm.js draws a cell of the console in, by the text it holds.
const colourOf = (s, text) => s.tab.evaluate((wanted) => {
  const span = [...document.querySelectorAll('.xterm-rows span')]
    .find((e) => e.textContent.trim() === wanted);
  return span ? getComputedStyle(span).color : null;
}, text);

// Axe's violations on the page as it is, with the title drawn in full
// (a blink phase may hide it) and at the final menu.
async function audit(s) {
  await s.tab.evaluate(axeSource);
  const violations = new Map();
  const run = async () => {
    const result = await s.tab.evaluate(async () => (await axe.run(document)).violations
      .map((v) => ({ id: v.id, nodes: v.nodes.map((n) => n.html.slice(0, 80)) })));
    for (const v of result) violations.set(v.id, [...(violations.get(v.id) ?? []), ...v.nodes]);
  };
  await s.waitForQuestion('Dextérité ');
  await s.tab.waitForFunction(() => document.querySelector('.xterm-blink-hidden') === null,
                              { timeout: 2000, polling: 'raf' });
  await run();
  await s.play(toFinalMenu(kTens, '2', '1'));
  await s.waitForQuestion(kFinalQuestion);
  await run();
  return violations;
}

describe('contrast', () => {
  // Desktop and phone (the key bar shown): by default only the PC colours
  // too dark on black fail; with more contrast nothing does.
  const more = { 'prefers-contrast': 'more' };
  const audits = [
    { name: 'by default', media: {}, contrastOnly: true },
    { name: 'with prefers-contrast: more', media: more, contrastOnly: false },
    { name: 'on a phone upright, by default', viewport: phone(390, 844), media: {},
      contrastOnly: true },
    { name: 'on a phone sideways, with prefers-contrast: more', viewport: phone(844, 390),
      media: more, contrastOnly: false },
  ];
  for (const c of audits) {
    test(`axe-core ${c.name}: ${c.contrastOnly ? 'none but colour contrast' : 'no violation'}`,
         async () => {
      const s = await pages.open({ viewport: c.viewport, media: c.media });
      const violations = await audit(s);
      console.log(`axe-core ${c.name}: ${JSON.stringify([...violations])}`);
      if (!c.contrastOnly) {
        assert.deepEqual([...violations], []);
        return;
      }
      assert.deepEqual([...violations.keys()], ['color-contrast'], JSON.stringify([...violations]));
      assert.ok(violations.get('color-contrast').every((html) => /xterm-fg-(5|8|12)\b/.test(html)),
                violations.get('color-contrast').join('\n'));
    });
  }

  test('Contraste élevé: the three colours lighter, the others kept, remembered', async () => {
    const s = await openPage();
    await s.play(toFinalMenu(kTens, '2', '1'));
    await s.waitForQuestion(kFinalQuestion);
    assert.equal(await colourOf(s, 'quit'), 'rgb(170, 0, 170)');
    assert.equal(await s.tab.$eval('#high-contrast', (b) => b.getAttribute('aria-pressed')),
                 'false');
    await s.tab.click('#high-contrast');
    await s.tab.waitForFunction(() =>
      document.getElementById('high-contrast').getAttribute('aria-pressed') === 'true');
    assert.equal(await colourOf(s, 'quit'), 'rgb(204, 68, 204)');
    const theme = await s.tab.evaluate(() => window.quelmar.term.options.theme);
    assert.deepEqual([theme.brightBlue, theme.magenta, theme.brightBlack],
                     ['#7777FF', '#CC44CC', '#808080']);
    assert.deepEqual([theme.brightMagenta, theme.brightWhite, theme.white],
                     ['#FF55FF', '#FFFFFF', '#AAAAAA'], 'the others are kept');
    // The focus is back on the console: the answer goes to the final menu.
    await s.type('2');
    await s.waitForCursor(22, 4);

    // Remembered: the next visit starts with it, and the button turns it off.
    await s.tab.reload({ waitUntil: 'load' });
    await s.tab.waitForFunction(() => window.quelmar !== undefined);
    assert.equal(await s.tab.evaluate(() => window.quelmar.term.options.theme.magenta),
                 '#CC44CC');
    await s.tab.click('#high-contrast');
    assert.equal(await s.tab.evaluate(() => window.quelmar.term.options.theme.magenta),
                 '#AA00AA');
    await s.tab.evaluate(() => localStorage.clear());
  });

  test('the player\'s choice holds over the system\'s', async () => {
    const s = await openPage({ 'prefers-contrast': 'more' });
    assert.equal(await s.tab.evaluate(() => window.quelmar.term.options.theme.brightBlue),
                 '#7777FF');
    await s.tab.click('#high-contrast');
    assert.equal(await s.tab.evaluate(() => window.quelmar.term.options.theme.brightBlue),
                 '#5555FF');
    assert.equal(await s.tab.$eval('#high-contrast', (b) => b.getAttribute('aria-pressed')),
                 'false');
    await s.tab.evaluate(() => localStorage.clear());
  });
});

describe('motion and text size', () => {
  // Six pictures of the console at the title, 200 ms apart: a blink phase
  // lasts 265 ms, so two alone could meet the same phase.
  async function titleShots(s) {
    await s.waitForQuestion('Dextérité ');
    const box = await s.tab.$eval('#console', (e) => {
      const r = e.getBoundingClientRect();
      return { x: r.x, y: r.y, width: r.width, height: r.height };
    });
    const shots = [];
    for (let i = 0; i < 6; ++i) {
      // Taken as the window shows it: a capture beyond it would widen the
      // window for a moment, and the console would be fitted to it.
      shots.push(await s.tab.screenshot({ clip: box, encoding: 'base64',
                                          captureBeyondViewport: false }));
      await pause(200);
    }
    return new Set(shots).size;
  }

  test('with reduced motion nothing blinks: six title shots over a second are one', async () => {
    const s = await openPage({ 'prefers-reduced-motion': 'reduce' });
    assert.equal(await titleShots(s), 1);
    // Blinking text stands, drawn; the cursor shows, steady.
    assert.equal(await s.tab.evaluate(() => document.querySelectorAll('.xterm-blink-hidden')
      .length), 0);
    assert.equal(await s.tab.evaluate(() => window.quelmar.term.options.cursorBlink), false);
  });

  test('without it the title blinks: the six shots differ', async () => {
    const s = await openPage({ 'prefers-reduced-motion': 'no-preference' });
    assert.ok(await titleShots(s) > 1);
  });

  test('the text grows with the browser\'s text size', async () => {
    const sizes = async (s) => s.tab.evaluate(() => ({
      help: parseFloat(getComputedStyle(document.getElementById('help')).fontSize),
      button: parseFloat(getComputedStyle(document.getElementById('new-run')).fontSize),
      console: window.quelmar.term.options.fontSize,
    }));
    const s = await openPage();
    await s.waitForQuestion('Dextérité ');
    const normal = await sizes(s);
    await s.cdp.send('Page.setFontSizes', { fontSizes: { standard: 24 } });
    await s.tab.setViewport({ width: 1600, height: 1000 });
    await s.tab.reload({ waitUntil: 'load' });
    await s.tab.waitForFunction(() => window.quelmar !== undefined);
    await s.waitForQuestion('Dextérité ');
    const large = await sizes(s);
    const grew = (now, before) => Math.abs(now - before * 1.5) < 0.01;
    assert.ok(grew(large.help, normal.help), JSON.stringify({ normal, large }));
    assert.ok(grew(large.button, normal.button), JSON.stringify({ normal, large }));
    assert.ok(large.console > normal.console, JSON.stringify({ normal, large }));
  });

  test('a large screen shows a large console: the font grows past the text size', async () => {
    const s = await pages.open({ viewport: { width: 1920, height: 1080 } });
    await s.waitForQuestion('Dextérité ');
    const look = await s.tab.evaluate(() => ({
      font: window.quelmar.term.options.fontSize,
      text: parseFloat(getComputedStyle(document.documentElement).fontSize),
      cells: document.querySelector('.xterm-screen').getBoundingClientRect().toJSON(),
    }));
    assert.ok(look.font > 1.5 * look.text, JSON.stringify(look));
    assert.ok(look.cells.width > 0.9 * 1920 || look.cells.bottom > 0.85 * 1080,
              `the cells fill neither the width nor the height: ${JSON.stringify(look.cells)}`);
  });

  // A phone's narrow window, and text the player made larger: the lines
  // under the console wrap rather than lose their end, and a notice
  // coming moves nothing above it.
  const narrow = [
    { name: '320 px', viewport: phone(320, 568), textPx: 16 },
    { name: '320 px, text at 200%', viewport: phone(320, 568), textPx: 32 },
    { name: '390 px, text at 150%', viewport: phone(390, 844), textPx: 24 },
  ];
  const kNotices = ['Feuille copiée dans le presse-papiers.',
                    'Sélection copiée dans le presse-papiers.',
                    'Le programme s\'est arrêté sur une erreur interne.'];
  for (const c of narrow) {
    test(`${c.name}: the hint and every notice whole, the console and buttons in place`,
         async () => {
      const s = await pages.open({ viewport: c.viewport });
      await s.cdp.send('Page.setFontSizes', { fontSizes: { standard: c.textPx } });
      await s.tab.reload({ waitUntil: 'load' });
      await s.tab.waitForFunction(() => window.quelmar !== undefined);
      await s.waitForQuestion('Dextérité ');
      const place = (text) => s.tab.evaluate((notice) => {
        if (notice !== null) window.quelmar.say(notice);
        const whole = (id) => {
          const e = document.getElementById(id);
          const r = e.getBoundingClientRect();
          return e.scrollWidth <= e.clientWidth && r.left >= 0 && r.right <= innerWidth;
        };
        const top = (selector) => document.querySelector(selector).getBoundingClientRect().top;
        return {
          pageWidth: document.documentElement.scrollWidth,
          hint: whole('turn-hint'),
          notice: whole('notice'),
          above: [top('.xterm-screen'), top('#controls'), top('#notice')],
        };
      }, text);
      const before = await place(null);
      assert.ok(before.pageWidth <= c.viewport.width, `the page is ${before.pageWidth} px wide`);
      assert.ok(before.hint, 'the hint to turn the phone is cut');
      for (const notice of kNotices) {
        const now = await place(notice);
        assert.ok(now.notice, `the notice "${notice}" is cut`);
        assert.deepEqual(now.above, before.above, `"${notice}" moved the page`);
        assert.ok(now.pageWidth <= c.viewport.width);
      }
    });
  }
});
