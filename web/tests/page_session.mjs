// SPDX-License-Identifier: MIT
// One run of the page in Chromium as the browser tests play it: real key
// events typed into xterm.js, the screen read back from xterm.js' buffer
// cell by cell (glyph, colour, blink) with the cursor, waits with a
// deadline, and a record of every console message and request the page
// made.
import { existsSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import assert from 'node:assert/strict';
import { after, afterEach, before } from 'node:test';
import { launchChromium } from './browser.mjs';
import { dump, firstDifference, kColumns, kRows, splitGlyphs } from './golden.mjs';

export const buildDir = resolve(process.env.QUELMAR_WEB_BUILD ||
                                join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'build-web'));
export const pagePath = join(buildDir, 'quelmar.html');
export const pageUrl = pathToFileURL(pagePath).href;

export function pageBuilt() {
  return existsSync(pagePath);
}

// The questions of a pass, as the tmux tests name them.
export const kAttributePrompts = ['Dextérité ', 'Force ', 'Endurance ', 'Perception ',
                                  'Volonté ', 'Charisme '];
export const kRaceQuestion = 'choix :';
export const kAdjustQuestion = '(1) avec modification des attribut  (2) sans ';
export const kLevelQuestion = 'Choix :';
export const kFinalQuestion = '? ';
export const kTens = ['10', '10', '10', '10', '10', '10'];

export const purchase = (values) => values.map((v, i) => [kAttributePrompts[i], v]);
export const toLevelMenu = (values, race, adjust) =>
  [...purchase(values), [kRaceQuestion, race], [kAdjustQuestion, adjust]];
export const toFinalMenu = (values, race, adjust) =>
  [...toLevelMenu(values, race, adjust), [kLevelQuestion, '2']];

// Puppeteer's viewport for a phone or tablet: touch, a coarse pointer, a
// layout viewport that grows to wide content.
export const phone = (width, height) => ({ width, height, deviceScaleFactor: 3, isMobile: true,
                                           hasTouch: true });

const kDeadlineMs = 10000;

// Reads xterm.js' buffer in the page. PC colours from xterm's palette
// indices: the ANSI order 0-7 is black red green yellow blue magenta cyan
// white; the PC order is black blue green cyan red magenta brown grey.
function readScreen() {
  const ansiToPc = [0, 4, 2, 6, 1, 5, 3, 7];
  const pc = (index) => (index < 8 ? ansiToPc[index] : index < 16 ? 8 + ansiToPc[index - 8] : -1);
  const term = window.quelmar.term;
  const buffer = term.buffer.active;
  const cell = buffer.getNullCell();
  const cells = [];
  for (let row = 0; row < term.rows; ++row) {
    const line = buffer.getLine(buffer.viewportY + row);
    const cols = [];
    for (let column = 0; column < term.cols; ++column) {
      line.getCell(column, cell);
      let fg = 7;
      if (cell.isFgPalette()) fg = pc(cell.getFgColor());
      else if (cell.isFgRGB()) fg = -1;
      let bg = 0;
      if (cell.isBgPalette()) bg = pc(cell.getBgColor());
      else if (cell.isBgRGB()) bg = -1;
      cols.push({
        glyph: cell.getChars() || ' ',
        fg,
        bg,
        blink: cell.isBlink() !== 0,
        bold: cell.isBold() !== 0,
        reverse: cell.isInverse() !== 0,
      });
    }
    cells.push(cols);
  }
  return {
    cells,
    cursorRow: buffer.cursorY + 1,
    cursorColumn: buffer.cursorX + 1,
    cursorVisible: term.modes.showCursor,
  };
}

export class PageSession {
  // viewport: puppeteer's, for a phone or a small window; the default is a
  // desktop's 1024 x 720. media: the system's wishes (prefers-contrast,
  // prefers-reduced-motion ...), given through CDP from before the page
  // loads, since puppeteer's own call lacks prefers-contrast.
  static async open(browser, viewport = null, media = {}) {
    const tab = await browser.newPage();
    if (viewport) await tab.setViewport(viewport);
    const cdp = await tab.createCDPSession();
    const features = Object.entries(media).map(([name, value]) => ({ name, value }));
    if (features.length > 0) await cdp.send('Emulation.setEmulatedMedia', { features });
    const session = new PageSession(tab);
    session.cdp = cdp;
    await tab.goto(pageUrl, { waitUntil: 'load' });
    await tab.waitForFunction(() => window.quelmar !== undefined, { timeout: kDeadlineMs });
    return session;
  }

  constructor(tab) {
    this.tab = tab;
    this.problems = [];   // console errors and warnings, page errors
    this.requests = [];   // every address the page asked for but itself
    tab.on('console', (message) => {
      if (message.type() === 'error' || message.type() === 'warn') {
        this.problems.push(`console ${message.type()}: ${message.text()}`);
      }
    });
    tab.on('pageerror', (error) => this.problems.push(`page error: ${error.message}`));
    tab.on('requestfailed', (request) => {
      this.problems.push(`request failed: ${request.url().slice(0, 100)}`);
    });
    tab.on('request', (request) => {
      const url = request.url();
      // The page itself and the WebAssembly its loader reads from the data:
      // address inside it are no network.
      if (url === pageUrl || url.startsWith('data:')) return;
      this.requests.push(url.slice(0, 100));
    });
  }

  async close() {
    await this.tab.close();
  }

  async screen() {
    return this.tab.evaluate(readScreen);
  }

  // Polls the screen until `test(screen)` holds; the last screen either way.
  async waitFor(test, what, deadlineMs = kDeadlineMs) {
    const end = Date.now() + deadlineMs;
    let screen = await this.screen();
    while (!test(screen)) {
      if (Date.now() > end) {
        throw new Error(`waited ${deadlineMs} ms for ${what}; the screen:\n${dump(screen)}`);
      }
      await new Promise((r) => setTimeout(r, 15));
      screen = await this.screen();
    }
    return screen;
  }

  async waitForGolden(golden) {
    let difference = null;
    try {
      return await this.waitFor((screen) => {
        difference = firstDifference(golden, screen);
        return difference === null;
      }, golden.name);
    } catch (error) {
      error.message = `${golden.name}: ${difference}\n${error.message}`;
      throw error;
    }
  }

  // The program waits at a question: the cursor shown right after its prompt.
  async waitForQuestion(prompt) {
    const glyphs = splitGlyphs(prompt);
    return this.waitFor((screen) => {
      const start = screen.cursorColumn - glyphs.length;
      if (!screen.cursorVisible || start < 1 || screen.cursorColumn > kColumns) return false;
      const row = screen.cells[screen.cursorRow - 1];
      return glyphs.every((g, k) => row[start - 1 + k].glyph === g);
    }, `the question "${prompt}"`);
  }

  async waitForCursor(row, column) {
    return this.waitFor((s) => s.cursorRow === row && s.cursorColumn === column,
                        `the cursor at row ${row}, column ${column}`);
  }

  async waitForRun(state) {
    await this.tab.waitForFunction((s) => document.body.dataset.run === s,
                                   { timeout: kDeadlineMs }, state);
  }

  async type(text) {
    await this.tab.keyboard.type(text);
  }

  async press(key, modifier) {
    if (modifier) await this.tab.keyboard.down(modifier);
    await this.tab.keyboard.press(key);
    if (modifier) await this.tab.keyboard.up(modifier);
  }

  async typeLine(text) {
    await this.type(text);
    await this.press('Enter');
  }

  // Waits for each question in turn and types its line.
  async play(answers) {
    for (const [prompt, line] of answers) {
      await this.waitForQuestion(prompt);
      await this.typeLine(line);
    }
  }

  // A finger's tap at the middle of the element the selector names, once
  // in view (a key at the end of the key bar is scrolled to).
  async tap(selector) {
    const element = await this.tab.$(selector);
    await element.evaluate((e) => e.scrollIntoView({ block: 'nearest', inline: 'nearest' }));
    const box = await element.boundingBox();
    await this.tab.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
  }

  // The rectangle of the console's 80 x 25 cells, in CSS pixels of the window.
  async cellsBox() {
    return this.tab.evaluate(() => {
      const r = document.querySelector('.xterm-screen').getBoundingClientRect();
      return { x: r.x, y: r.y, width: r.width, height: r.height };
    });
  }

  // The class names xterm.js draws the cursor with: its shape.
  async cursorShape() {
    return this.tab.evaluate(() => {
      const cursor = document.querySelector('.xterm-rows .xterm-cursor');
      if (!cursor) return 'none';
      for (const shape of ['block', 'underline', 'bar', 'outline']) {
        if (cursor.classList.contains(`xterm-cursor-${shape}`)) return shape;
      }
      return 'unknown';
    });
  }

  // Taken while blinking text is drawn, so that a person sees all of it.
  async screenshot(name) {
    await this.tab.waitForFunction(() => document.querySelector('.xterm-blink-hidden') === null,
                                   { timeout: 2000, polling: 'raf' });
    await this.tab.screenshot({ path: join(buildDir, 'screens', `${name}.png`) });
  }

  // What the page did that it should not have: console errors and
  // warnings, page errors, requests beyond its own file.
  misdeeds() {
    return [...this.problems, ...this.requests.map((url) => `request: ${url}`)];
  }
}

// The pages of a test file: Chromium started once for the file, a page
// opened by each test, and after each test that page closed and found
// quiet (no console error or warning, no request beyond its own file).
// clipboard: the page may write to the clipboard and the tests read it.
export function pagesForTests({ clipboard = false } = {}) {
  let chromium = null;
  let session = null;
  before(async () => {
    chromium = await launchChromium();
    if (clipboard) {
      const origin = new URL(pageUrl).origin;
      await chromium.browser.defaultBrowserContext()
        .overridePermissions(origin === 'null' ? 'file://' : origin,
                             ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
    }
  });
  after(async () => {
    await chromium?.close();
  });
  afterEach(async () => {
    if (!session) return;
    const misdeeds = session.misdeeds();
    await session.close();
    session = null;
    assert.deepEqual(misdeeds, [], 'the page logged an error or asked the network');
  });
  return {
    async open({ viewport = null, media = {} } = {}) {
      session = await PageSession.open(chromium.browser, viewport, media);
      return session;
    },
    current: () => session,
    // The file's Chromium, for a page a test opens its own way.
    browser: () => chromium.browser,
  };
}

export { kRows, kColumns };
