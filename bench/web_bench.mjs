// SPDX-License-Identifier: MIT
// The web page's figures, measured in headless Chromium: the size of the one
// file, the time from the start of its load to the title drawn, the time
// from a key event to the changed cell drawn, the same for the first key a
// page gets in a browser just started (which once made the audio context),
// and the time from a
// tap on a key of the key bar (a phone, emulated) to xterm.js' buffer.
//
// Usage (after bash web/build.sh):  node bench/web_bench.mjs [PAGE.html]
// Prints one line per figure with its target and PASS or FAIL; exits with
// status 1 when a target is missed, 2 when it cannot run.
import { statSync } from 'node:fs';
import { resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { launchChromium } from '../web/tests/browser.mjs';
import { pagePath } from '../web/tests/page_session.mjs';

const kLoads = 15;
const kKeys = 200;
const kTaps = 100;
const kFirstKeys = 5;
const target = resolve(process.argv[2] || pagePath);

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

const results = [];
function report(figure, value, unit, limit) {
  const pass = value <= limit;
  results.push(pass);
  console.log(`${figure.padEnd(58)} ${value.toFixed(unit === 'MB' ? 3 : 1).padStart(8)} ${unit}` +
              `  (target ${limit} ${unit})  ${pass ? 'PASS' : 'FAIL'}`);
}

// Run in the page before its own scripts: the time, on the page's clock
// (0 at the start of navigation), of the first frame whose drawn row 1 holds
// the title.
function watchForTitle() {
  const look = () => {
    const row = document.querySelector('.xterm-rows > div');
    if (row && row.textContent.includes('Quelmar v1.4')) {
      window.titleDrawnAt = performance.now();
      return;
    }
    requestAnimationFrame(look);
  };
  requestAnimationFrame(look);
}

// Run in the page: for each key pressed, the time from its keydown event to
// the mutation of the drawn rows that shows row 5 as expected; and to
// xterm.js' buffer holding row 5 and the cursor as expected (before it is
// drawn). For a key of the key bar tapped, the time runs from the page
// getting the finger's lift (touchend): the browser hands emulated touches
// to the page some milliseconds after their time stamps (`lags`), keys at
// once.
function watchKeys(startEvent) {
  const rows = document.querySelector('.xterm-rows');
  const term = window.quelmar.term;
  const probe = { expect: null, column: null, since: 0, samples: [], parsed: [],
                  parsedSeen: false, lags: [] };
  window.keyProbe = probe;
  window.addEventListener(startEvent, (event) => {
    const now = performance.now();
    probe.since = startEvent === 'touchend' ? now : event.timeStamp;
    probe.lags.push(now - event.timeStamp);
    probe.parsedSeen = false;
  }, true);
  term.onWriteParsed(() => {
    if (probe.expect === null || probe.parsedSeen) return;
    const buffer = term.buffer.active;
    const line = buffer.getLine(4).translateToString(true).trimEnd();
    if (line === probe.expect && (probe.column === null || buffer.cursorX === probe.column)) {
      probe.parsed.push(performance.now() - probe.since);
      probe.parsedSeen = true;
      if (probe.column !== null) probe.expect = null;
    }
  });
  new MutationObserver(() => {
    if (probe.expect === null || probe.column !== null) return;
    const text = rows.children[4].textContent.replace(/\u00a0/g, ' ').trimEnd();
    if (text === probe.expect) {
      probe.samples.push(performance.now() - probe.since);
      probe.expect = null;
    }
  }).observe(rows, { subtree: true, childList: true, characterData: true });
}

const atFirstQuestion = () => {
  const row = document.querySelectorAll('.xterm-rows > div')[4];
  return row && row.textContent.startsWith('Dextérité');
};

// Presses a key (or taps one) and waits until the probe has seen its effect.
async function measure(tab, act, expect, column = null) {
  await tab.evaluate((text, at) => {
    window.keyProbe.expect = text;
    window.keyProbe.column = at;
  }, expect, column);
  await act();
  await tab.waitForFunction(() => window.keyProbe.expect === null, { timeout: 10000 });
}

let chromium;
try {
  const size = statSync(target).size;
  const url = pathToFileURL(target).href;
  chromium = await launchChromium();

  const loadTimes = [];
  for (let i = 0; i < kLoads; ++i) {
    const tab = await chromium.browser.newPage();
    await tab.evaluateOnNewDocument(watchForTitle);
    await tab.goto(url, { waitUntil: 'load' });
    await tab.waitForFunction(() => window.titleDrawnAt !== undefined, { timeout: 10000 });
    loadTimes.push(await tab.evaluate(() => window.titleDrawnAt));
    await tab.close();
  }

  // The first key, each time in a browser just started, as when a player
  // opens the page: the browser sets up its sound output for the first
  // audio context it makes, which once delayed that key.
  const firstDrawn = [];
  const firstParsed = [];
  for (let i = 0; i < kFirstKeys; ++i) {
    const fresh = await launchChromium();
    try {
      const tab = await fresh.browser.newPage();
      await tab.goto(url, { waitUntil: 'load' });
      await tab.waitForFunction(atFirstQuestion, { timeout: 10000 });
      await tab.evaluate(watchKeys, 'keydown');
      await measure(tab, () => tab.keyboard.press('5'), 'Dextérité 5');
      firstDrawn.push(...await tab.evaluate(() => window.keyProbe.samples));
      firstParsed.push(...await tab.evaluate(() => window.keyProbe.parsed));
    } finally {
      await fresh.close();
    }
  }

  const tab = await chromium.browser.newPage();
  await tab.goto(url, { waitUntil: 'load' });
  await tab.waitForFunction(atFirstQuestion, { timeout: 10000 });
  await tab.evaluate(watchKeys, 'keydown');
  // A digit, then Backspace: each key changes one cell of the answer.
  for (let i = 0; i < kKeys; ++i) {
    const typing = i % 2 === 0;
    await measure(tab, () => tab.keyboard.press(typing ? '5' : 'Backspace'),
                  typing ? 'Dextérité 5' : 'Dextérité');
  }
  const latencies = await tab.evaluate(() => window.keyProbe.samples);
  const parsed = await tab.evaluate(() => window.keyProbe.parsed);
  await tab.close();

  // A phone held sideways: after a typed 5, the bar's ← and → in turn move
  // the cursor between the 5 and the cell after it.
  const phone = await chromium.browser.newPage();
  await phone.setViewport({ width: 844, height: 390, deviceScaleFactor: 3, isMobile: true,
                            hasTouch: true });
  await phone.goto(url, { waitUntil: 'load' });
  await phone.waitForFunction(atFirstQuestion, { timeout: 10000 });
  await phone.keyboard.press('5');
  await phone.evaluate(watchKeys, 'touchend');
  const labels = await phone.$$eval('#key-bar button', (list) => list.map((b) => b.textContent));
  const centre = async (label) => {
    const box = await (await phone.$(`#key-bar button:nth-child(${labels.indexOf(label) + 1})`))
      .boundingBox();
    return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  };
  const left = await centre('←');
  const right = await centre('→');
  for (let i = 0; i < kTaps; ++i) {
    const back = i % 2 === 0;
    const key = back ? left : right;
    await measure(phone, () => phone.touchscreen.tap(key.x, key.y), 'Dextérité 5',
                  back ? 10 : 11);
  }
  const taps = await phone.evaluate(() => window.keyProbe.parsed);
  const touchLags = await phone.evaluate(() => window.keyProbe.lags);
  await phone.close();

  console.log(`web page ${target}`);
  report('page size', size / 1e6, 'MB', 1.5);
  report(`load to title drawn, median of ${kLoads} loads`, median(loadTimes), 'ms', 1000);
  report(`key event to changed cell drawn, median of ${latencies.length} keys`,
         median(latencies), 'ms', 16);
  report(`first key, fresh browser, to xterm.js' buffer, median of ${firstParsed.length}`,
         median(firstParsed), 'ms', 16);
  report(`key bar tap (finger lifted) to xterm.js' buffer, median of ${taps.length}`,
         median(taps), 'ms', 16);
  const range = (values) => `min ${Math.min(...values).toFixed(1)} ms, ` +
                            `max ${Math.max(...values).toFixed(1)} ms`;
  console.log(`  load to title: ${range(loadTimes)}; key latency: ${range(latencies)}; ` +
              `key event to xterm.js' buffer changed (not yet drawn): median ` +
              `${median(parsed).toFixed(1)} ms of ${parsed.length} keys`);
  console.log(`  first key: to the buffer ${range(firstParsed)}; to the cell ` +
              `drawn median ${median(firstDrawn).toFixed(1)} ms, ${range(firstDrawn)}; ` +
              `key bar tap to the buffer: ${range(taps)}`);
  console.log(`  the browser handed the emulated touches to the page a median of ` +
              `${median(touchLags).toFixed(1)} ms after their time stamps (${range(touchLags)})`);
} catch (error) {
  console.error(`web_bench: ${error.message}`);
  await chromium?.close();
  process.exit(2);
}
await chromium.close();
process.exit(results.every(Boolean) ? 0 : 1);
