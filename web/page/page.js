// SPDX-License-Identifier: MIT
'use strict';
// The page around the program: xterm.js shows the bytes the program's
// renderer writes and hands the keys typed in it to the program's key
// decoder, as a terminal would. The program itself runs in WebAssembly
// (the script after this one) and reaches the page through the hooks below,
// Module.quelmarPage.
(() => {
  // The PC text palette, in the order xterm.js names the ANSI colours.
  const theme = {
    foreground: '#AAAAAA',
    background: '#000000',
    cursor: '#AAAAAA',
    cursorAccent: '#000000',
    selectionBackground: '#AAAAAA',
    selectionForeground: '#000000',
    black: '#000000',
    red: '#AA0000',
    green: '#00AA00',
    yellow: '#AA5500',
    blue: '#0000AA',
    magenta: '#AA00AA',
    cyan: '#00AAAA',
    white: '#AAAAAA',
    brightBlack: '#555555',
    brightRed: '#FF5555',
    brightGreen: '#55FF55',
    brightYellow: '#FFFF55',
    brightBlue: '#5555FF',
    brightMagenta: '#FF55FF',
    brightCyan: '#55FFFF',
    brightWhite: '#FFFFFF',
  };

  // Monospace fonts that hold every glyph of the PC code page (box drawing,
  // the glyphs of the control codes) come first.
  const fontFamily = [
    '"DejaVu Sans Mono"', '"Lucida Console"', 'Consolas', '"Liberation Mono"',
    'Menlo', '"Courier New"', 'monospace',
  ].join(', ');

  const term = new Terminal({
    cols: 80,
    rows: 25,
    scrollback: 0,
    theme,
    fontFamily,
    fontSize: 16,
    // Blinking text changes phase about four times a second, as on a PC.
    blinkIntervalDuration: 265,
    cursorBlink: true,
    cursorStyle: 'underline',
    altClickMovesCursor: false,
    rightClickSelectsWord: false,
  });
  const consoleElement = document.getElementById('console');
  term.open(consoleElement);
  const access = window.QuelmarParts.makeAccessible(term, {
    consoleElement,
    log: document.getElementById('run-text'),
    contrastButton: document.getElementById('high-contrast'),
    controls: document.getElementById('controls'),
  }, theme);

  const encoder = new TextEncoder();
  const notice = document.getElementById('notice');
  const newRunButton = document.getElementById('new-run');
  const parts = window.QuelmarParts;

  // --- keys typed, waiting for the program -------------------------------

  let typed = [];          // Uint8Array chunks not yet taken
  let wakeReader = null;   // resolves the program's wait for input

  function wake() {
    if (wakeReader) {
      const resolve = wakeReader;
      wakeReader = null;
      resolve();
    }
  }

  // Everything typed comes here: keys, the on-screen keyboard's text, the
  // key bar's keys and the buttons (term.input).
  term.onData((data) => {
    typed.push(encoder.encode(data));
    wake();
  });

  // Keys the page takes before xterm.js: each handler returns false for a
  // key it has taken (xterm.js then leaves it alone). Other parts of the
  // page add theirs with page.addKeyHandler.
  const keyHandlers = [];
  term.attachCustomKeyEventHandler((event) => keyHandlers.every((handle) => handle(event)));

  // Ctrl+C copies a selection; without one it goes to the program, where it
  // is the break key.
  keyHandlers.push((event) => !access.leavesConsole(event));
  keyHandlers.push((event) => {
    const ctrlC = event.ctrlKey && !event.altKey && !event.metaKey &&
                  (event.key === 'c' || event.key === 'C');
    if (!ctrlC || !term.hasSelection()) return true;
    if (event.type === 'keydown') {
      copyText(term.getSelection());
      term.clearSelection();
    }
    event.preventDefault();
    return false;
  });

  // --- the page's parts ----------------------------------------------------

  const page = { term, bells: 0, lastBell: '', runs: 0 };
  const bell = parts.makeBell(consoleElement, page);
  term.onBell(bell.ring);
  page.audioState = bell.audioState;

  const sheet = parts.watchSheet(term);

  let keyBar = null;
  const fit = parts.fitConsole(term, consoleElement, {
    // At most the browser's text size, 1rem.
    largest: parseFloat(getComputedStyle(document.documentElement).fontSize),
    smallest: 4,
    reservedBelow: () => (keyBar ? keyBar.height() : 0),
  });
  keyBar = parts.makeKeyBar(term, document.getElementById('key-bar'),
                            document.getElementById('show-keys'), () => fit.later());

  parts.handleTouches(term, consoleElement, async (text) => {
    const done = await copyText(text);
    say(done ? 'Sélection copiée dans le presse-papiers.' : 'La copie a été refusée.');
  });

  // --- notices and the buttons under the console ---------------------------

  // One notice at a time, on its own line: a new one takes the place of the
  // last, and each goes after a while.
  const kNoticeMs = 8000;
  let noticeTimer = 0;
  function say(text) {
    clearTimeout(noticeTimer);
    notice.textContent = text;
    if (text) noticeTimer = setTimeout(() => { notice.textContent = ''; }, kNoticeMs);
  }

  // The clipboard API first; the older copy command where it is refused.
  async function copyText(text) {
    try {
      await navigator.clipboard.writeText(text);
      return true;
    } catch (refused) {
      const area = document.createElement('textarea');
      area.value = text;
      area.style.position = 'fixed';
      area.style.opacity = '0';
      document.body.appendChild(area);
      area.select();
      const done = document.execCommand('copy');
      area.remove();
      return done;
    }
  }

  document.getElementById('copy-sheet').addEventListener('click', async () => {
    const done = await copyText(sheet.sheetText());
    say(done ? 'Feuille copiée dans le presse-papiers.' : 'La copie a été refusée.');
    term.focus();
  });

  document.getElementById('save-sheet').addEventListener('click', () => {
    const file = new Blob([sheet.sheetText()], { type: 'text/plain;charset=utf-8' });
    const link = document.createElement('a');
    link.href = URL.createObjectURL(file);
    link.download = 'quelmar.txt';
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
    say('Feuille enregistrée dans quelmar.txt.');
    term.focus();
  });

  // Browsers keep Ctrl+T for a new tab and never hand it to the page: the
  // button types it instead.
  document.getElementById('legend').addEventListener('click', () => {
    term.input('\x14', true);
    term.focus();
  });

  // --- runs ----------------------------------------------------------------

  let startNewRun = null;
  newRunButton.addEventListener('click', () => {
    if (!startNewRun) return;
    const resolve = startNewRun;
    startNewRun = null;
    newRunButton.disabled = true;
    say('');
    term.focus();
    resolve();
  });

  // What the program calls (web/page_bridge.cpp).
  const hooks = {
    write(bytes) {
      term.write(bytes);
    },
    // The same run as lines, for screen readers.
    writeLines(bytes) {
      access.writeLines(bytes);
    },
    // Resolves when keys are waiting, or after timeoutMs (never when < 0).
    waitInput(timeoutMs) {
      // Once what the program wrote before it waits is in xterm.js'
      // buffer, the screen may show the sheet just drawn.
      term.write('', sheet.look);
      if (typed.length > 0) return Promise.resolve();
      return new Promise((resolve) => {
        wakeReader = resolve;
        if (timeoutMs >= 0) setTimeout(wake, timeoutMs);
      });
    },
    // Up to `room` bytes of what was typed, oldest first.
    takeInput(room) {
      const taken = [];
      let size = 0;
      while (typed.length > 0 && size < room) {
        const chunk = typed[0];
        const part = chunk.subarray(0, room - size);
        taken.push(part);
        size += part.length;
        if (part.length === chunk.length) typed.shift();
        else typed[0] = chunk.subarray(part.length);
      }
      const bytes = new Uint8Array(size);
      let at = 0;
      for (const part of taken) {
        bytes.set(part, at);
        at += part.length;
      }
      return bytes;
    },
    dropInput() {
      typed = [];
    },
    runStarted() {
      page.runs += 1;
      document.body.dataset.run = 'running';
      access.runStarted();
    },
    runEnded() {
      document.body.dataset.run = 'ended';
      newRunButton.disabled = false;
      // The keyboard alone goes on from there.
      newRunButton.focus();
    },
    waitNewRun() {
      return new Promise((resolve) => { startNewRun = resolve; });
    },
  };

  // A handle for the browser tests and the benchmark, and for the page's
  // other parts: a notice, a key handler.
  page.screenText = sheet.screenText;
  page.sheetText = sheet.sheetText;
  page.say = say;
  page.addKeyHandler = (handle) => keyHandlers.push(handle);
  window.quelmar = page;

  window.Module = {
    quelmarPage: hooks,
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
    onAbort: () => {
      document.body.dataset.run = 'failed';
      say('Le programme s\'est arrêté sur une erreur interne.');
    },
  };

  term.focus();
})();
