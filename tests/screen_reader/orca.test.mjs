// SPDX-License-Identifier: MIT
// Orca reads one whole pass (tests/screen_reader/run.sh starts it): the page
// in Chromium and in Firefox ESR, and `quelmar --lignes` in a VTE terminal.
// The keys are X key events, as a player's: Orca hears them as its cause
// to speak. What Orca said is compared with what the game said:
// - in the page, each update of the run's live region is one utterance,
//   its lines whole and in order, none left out, none said twice, none
//   with a name before it; the answer line's editing keys say the
//   character reached and the one removed, Inser the mode, Échap the
//   cleared line;
// - in the terminal's line mode, the lines Orca said are the lines the
//   program writes for the same answers, the answers left out (the
//   terminal's echo, which Orca leaves to the key echo).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { findChromium } from '../../web/tests/browser.mjs';
import {
  kFinalQuestion, kTens, PageSession, pageBuilt, pageUrl, toFinalMenu,
} from '../../web/tests/page_session.mjs';
import { clickAt, findWindow, focusWindow, pressKeys, typeText } from './desktop.mjs';
import { logSince, spokenLines, utterances, waitForSpeech, words } from './orca_log.mjs';

// The page's test driver, as the page's tests have it (web/package.json).
const fromWeb = createRequire(new URL('../../web/package.json', import.meta.url));
const { default: puppeteer } = await import(fromWeb.resolve('puppeteer-core'));

const log = process.env.QUELMAR_ORCA_LOG;
assert.ok(log, 'QUELMAR_ORCA_LOG unset: run tests/screen_reader/run.sh');
assert.ok(pageBuilt(), 'no page: build it first with bash web/build.sh');
const quelmar = join(process.env.QUELMAR_BUILD, 'quelmar');
const work = process.env.QUELMAR_WORK;

const kPass = [...toFinalMenu(kTens, '2', '1'), [kFinalQuestion, '1']];
const kDeadlineMs = 20000;

// The utterances Orca said from `since` on.
const saidSince = (since) => utterances(log).slice(since);

// Waits for Orca to say, after `since`, an utterance `wanted` accepts.
const waitForUtterance = (since, wanted, what) => waitForSpeech(
  log, (said) => said.slice(since).some(wanted), what, kDeadlineMs);

// The live region's updates so far, each as its lines (text nodes).
const pageUpdates = (tab) => tab.$eval('#run-text', (region) => [...region.children]
  .map((update) => [...update.childNodes].filter((node) => node.nodeType === Node.TEXT_NODE)
    .map((node) => node.textContent)));

const sameLines = (utterance, lines) => {
  const said = spokenLines(utterance);
  return said.length === lines.length && said.every((line, i) => line === words(lines[i]));
};

// Types an answer as a player does: each key's echo (the insertions into
// `role`'s text) has reached Orca, and Orca has dealt with it, before Enter
// goes down; an echo Orca met after Enter it would read as the program's
// own text.
async function typeAnswer(answer, role) {
  const mark = logSince(log).length;
  typeText(answer);
  const received = new RegExp(`text-changed:insert for \\[${role}[^\\n]*\\(\\d+, (\\d+),`, 'g');
  const handled = /\^{5} PROCESS OBJECT EVENT object:text-changed:insert \^{5}/g;
  const echoed = () => {
    const { text } = logSince(log, mark);
    const inserts = [...text.matchAll(received)];
    return inserts.reduce((sum, match) => sum + Number(match[1]), 0) >= answer.length &&
      (text.match(handled) ?? []).length >= inserts.length;
  };
  const end = Date.now() + kDeadlineMs;
  while (!echoed()) {
    assert.ok(Date.now() < end, `no echo of "${answer}" reached Orca`);
    await new Promise((r) => setTimeout(r, 20));
  }
  pressKeys('Return');
}

// A program's full path, from PATH.
const onPath = (name) => execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' })
  .trim();

async function launch(kind) {
  if (kind === 'chromium') {
    const profile = mkdtempSync(join(work, 'chromium-'));
    const args = ['--window-position=0,0', '--window-size=1280,800', '--no-first-run', '--disable-gpu', '--disable-quic',
                  '--disable-background-networking', '--disable-component-update',
                  '--disable-sync', '--disable-features=Translate',
                  '--force-renderer-accessibility', `--user-data-dir=${profile}`];
    if (process.getuid?.() === 0) args.push('--no-sandbox');
    const browser = await puppeteer.launch({ executablePath: findChromium(), headless: false,
                                             args, defaultViewport: null,
                                             ignoreDefaultArgs: ['--user-data-dir'] });
    return { browser, windowClass: 'chromium', done: () => rmSync(profile, { recursive: true }) };
  }
  const browser = await puppeteer.launch({ browser: 'firefox', executablePath: onPath('firefox-esr'),
                                           headless: false, args: ['--width=1280', '--height=800'],
                                           defaultViewport: null });
  return { browser, windowClass: 'firefox', done: () => {} };
}

// The editing keys at the first question, then the pass; returns the
// index of the log where the page's speech starts.
async function playPage(kind) {
  const since = utterances(log).length;
  const { browser, windowClass, done } = await launch(kind);
  try {
    const [tab] = await browser.pages();
    await tab.goto(pageUrl);
    await tab.waitForFunction(() => window.quelmar !== undefined, { timeout: kDeadlineMs });
    const s = new PageSession(tab);
    await s.waitForQuestion('Dextérité ');
    focusWindow(await findWindow(windowClass));
    // The console's middle on the screen: the browser's bars lie above the
    // page (Firefox names where its page starts).
    const middle = await tab.evaluate(() => {
      const r = document.querySelector('.xterm-screen').getBoundingClientRect();
      const left = window.mozInnerScreenX ?? window.screenX + (outerWidth - innerWidth) / 2;
      const top = window.mozInnerScreenY ?? window.screenY + outerHeight - innerHeight;
      return { x: left + r.x + r.width / 2, y: top + r.y + r.height / 2 };
    });
    clickAt(middle.x, middle.y);
    await tab.waitForFunction(() => document.activeElement?.classList
      .contains('xterm-helper-textarea'), { timeout: kDeadlineMs });
    // The first update, spoken whole at load.
    const [title] = await pageUpdates(tab);
    await waitForUtterance(since, (u) => sameLines(u, title), 'the title');

    // Editing heard: "12", then each key and what Orca says for it.
    typeText('12');
    await s.waitForCursor(5, 13);
    const keys = [['Left', [5, 12], '2'], ['BackSpace', [5, 11], '1'],
                  ['Insert', [5, 11], 'insertion'], ['Escape', [5, 11], 'ligne effacée']];
    for (const [key, [row, column], heard] of keys) {
      const mark = utterances(log).length;
      pressKeys(key);
      await s.waitForCursor(row, column);
      await waitForUtterance(mark, (u) => words(u) === heard, `"${heard}" after ${key}`);
    }
    // Back to overwrite, an empty line: the pass.
    pressKeys('Insert');
    for (const [prompt, answer] of kPass) {
      await s.waitForQuestion(prompt);
      const before = (await pageUpdates(tab)).length;
      await typeAnswer(answer, 'entry');
      await tab.waitForFunction((n) => document.getElementById('run-text').childElementCount > n,
                                { timeout: kDeadlineMs }, before);
      const last = (await pageUpdates(tab)).at(-1);
      await waitForUtterance(since, (u) => sameLines(u, last), `the update "${last.join(' / ')}"`);
    }
    await s.waitForRun('ended');
    return { since, updates: await pageUpdates(tab) };
  } finally {
    await browser.close();
    done();
  }
}

// Each update once, whole and in order: the utterances that say a line
// of the game are exactly the updates.
function assertHeardWhole(since, updates) {
  const gameLines = new Set(updates.flat().map(words).filter((line) => line.length > 3));
  const heard = saidSince(since).filter((u) => spokenLines(u).some((l) => gameLines.has(l)));
  console.log(`Orca, one pass:\n${saidSince(since).map((u) => `  SPEECH ${JSON.stringify(u)}`)
    .join('\n')}`);
  assert.deepEqual(heard.map(spokenLines), updates.map((u) => u.map(words)));
  // Enter reads no part of the answer again before the next update.
  saidSince(since).forEach((u, i, said) => {
    if (words(u) === 'return' && i + 1 < said.length) {
      assert.ok(!/^\S$/.test(words(said[i + 1])), `"${said[i + 1]}" read again after Enter`);
    }
  });
}

for (const kind of ['chromium', 'firefox']) {
  test(`the page in ${kind}: every update heard once, whole, in order; editing heard`,
       async () => {
    const { since, updates } = await playPage(kind);
    assert.equal(updates.length, 11, 'an update for the title and each of ten answers');
    assertHeardWhole(since, updates);
  });
}

// The lines the program writes in its line mode for the pass's answers,
// each answered question's line as its prompt alone (what the terminal
// shows but its echo), after the first question: whether the title before
// it is spoken depends on when the terminal's window took the focus.
function lineModeLines() {
  const answers = kPass.map(([, answer]) => `${answer}\n`).join('');
  const transcript = execFileSync(quelmar, ['--lignes'], { input: answers, encoding: 'utf8' });
  let next = 0;
  const out = [];
  for (const line of transcript.split('\n').map(words).filter((l) => l !== '')) {
    const [prompt, answer] = kPass[next] ?? [];
    if (prompt !== undefined && line === words(prompt + answer)) {
      if (next > 0) out.push(words(prompt));
      ++next;
    } else if (next > 0) {
      out.push(line);
    }
  }
  return out;
}

// The lines heard after the first question (the window taking the focus
// may have it read again).
function afterFirstQuestion(lines) {
  return lines.slice(lines.lastIndexOf(words(kPass[0][0])) + 1);
}

test('quelmar --lignes in a VTE terminal: the lines the program writes, in order', async () => {
  const since = utterances(log).length;
  const logMark = logSince(log).length;
  // The terminal stays once the program has ended, for its last lines to
  // be read; the test closes it.
  const terminal = spawn('sakura', ['--columns', '100', '--rows', '40', '-e',
                                    `sh -c '"${quelmar}" --lignes; sleep 600'`],
                         { stdio: 'ignore' });
  try {
    // Orca speaks a terminal's text only with a cause, a key: whether it
    // reads the first screen depends on when the window took the focus.
    // The terminal shows the first question and has the focus: the pass
    // starts.
    focusWindow(await findWindow('sakura'));
    const shown = (text) => text.includes(`text-changed:insert for [terminal`) &&
      text.includes(words(kPass[0][0])) && /state-changed:focused for \[terminal/.test(text);
    const end = Date.now() + kDeadlineMs;
    while (!shown(logSince(log, logMark).text)) {
      assert.ok(Date.now() < end, 'the terminal never showed the first question with the focus');
      await new Promise((r) => setTimeout(r, 50));
    }
    for (const [index, [, answer]] of kPass.entries()) {
      const mark = utterances(log).length;
      await typeAnswer(answer, 'terminal');
      const next = kPass[index + 1]?.[0] ?? 'Pour Tout contact';
      await waitForUtterance(mark, (u) => spokenLines(u).some((l) => l.startsWith(words(next))),
                             `"${next}"`);
    }
  } finally {
    terminal.kill();
  }
  const expected = lineModeLines();
  const gameLines = new Set([...expected, words(kPass[0][0])]);
  const said = saidSince(since);
  console.log(`Orca, one pass:\n${said.map((u) => `  SPEECH ${JSON.stringify(u)}`).join('\n')}`);
  const heard = said.filter((u) => spokenLines(u).some((l) => gameLines.has(l)))
    .flatMap(spokenLines);
  assert.deepEqual(afterFirstQuestion(heard), expected);
});
