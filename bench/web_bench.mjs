// The web page's figures, measured in headless Chromium: the size of the one
// file, the time from the start of its load to the title drawn, and the
// time from a key event to the changed cell drawn.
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
// the mutation of the drawn rows that shows row 5 as expected; and, for
// information, to xterm.js' buffer holding it (before it is drawn).
function watchKeys() {
  const rows = document.querySelector('.xterm-rows');
  const term = window.quelmar.term;
  const probe = { expect: null, since: 0, samples: [], parsed: [], parsedSeen: false };
  window.keyProbe = probe;
  window.addEventListener('keydown', (event) => {
    probe.since = event.timeStamp;
    probe.parsedSeen = false;
  }, true);
  term.onWriteParsed(() => {
    if (probe.expect === null || probe.parsedSeen) return;
    const line = term.buffer.active.getLine(4).translateToString(true).trimEnd();
    if (line === probe.expect) {
      probe.parsed.push(performance.now() - probe.since);
      probe.parsedSeen = true;
    }
  });
  new MutationObserver(() => {
    if (probe.expect === null) return;
    const text = rows.children[4].textContent.replace(/\u00a0/g, ' ').trimEnd();
    if (text === probe.expect) {
      probe.samples.push(performance.now() - probe.since);
      probe.expect = null;
    }
  }).observe(rows, { subtree: true, childList: true, characterData: true });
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

  const tab = await chromium.browser.newPage();
  await tab.goto(url, { waitUntil: 'load' });
  await tab.waitForFunction(() => {
    const row = document.querySelectorAll('.xterm-rows > div')[4];
    return row && row.textContent.startsWith('Dextérité');
  }, { timeout: 10000 });
  await tab.evaluate(watchKeys);
  // A digit, then Backspace: each key changes one cell of the answer.
  for (let i = 0; i < kKeys; ++i) {
    const typing = i % 2 === 0;
    await tab.evaluate((text) => { window.keyProbe.expect = text; },
                       typing ? 'Dextérité 5' : 'Dextérité');
    await tab.keyboard.press(typing ? '5' : 'Backspace');
    await tab.waitForFunction(() => window.keyProbe.expect === null, { timeout: 10000 });
  }
  const latencies = await tab.evaluate(() => window.keyProbe.samples);
  const parsed = await tab.evaluate(() => window.keyProbe.parsed);
  await tab.close();

  console.log(`web page ${target}`);
  report('page size', size / 1e6, 'MB', 1.5);
  report(`load to title drawn, median of ${kLoads} loads`, median(loadTimes), 'ms', 1000);
  report(`key event to changed cell drawn, median of ${latencies.length} keys`,
         median(latencies), 'ms', 16);
  console.log(`  load to title: min ${Math.min(...loadTimes).toFixed(1)} ms, ` +
              `max ${Math.max(...loadTimes).toFixed(1)} ms; key latency: ` +
              `min ${Math.min(...latencies).toFixed(1)} ms, ` +
              `max ${Math.max(...latencies).toFixed(1)} ms; key event to xterm.js' buffer ` +
              `changed (not yet drawn): median ${median(parsed).toFixed(1)} ms of ` +
              `${parsed.length} keys`);
} catch (error) {
  console.error(`web_bench: ${error.message}`);
  await chromium?.close();
  process.exit(2);
}
await chromium.close();
process.exit(results.every(Boolean) ? 0 : 1);
