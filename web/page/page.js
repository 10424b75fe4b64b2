// SPDX-License-Identifier: MIT
'use strict';
// The page around the program: xterm.js shows the bytes the program's
// renderer writes and hands the keys typed in it to the program's key
// decoder, as a terminal would. The program itself runs in WebAssembly
// (the script after this one) and reaches the page through the hooks below,
// Module.quelmarPage. This file makes the console and wires the page's
// parts (window.QuelmarParts, one file each) to it and to the program.
(() => {
  const parts = window.QuelmarParts;

  // The text area of the console is named in French from its start.
  if (Terminal.strings) Terminal.strings.promptLabel = 'Réponse';
  const term = new Terminal({
    cols: 80,
    rows: 25,
    scrollback: 0,
    fontFamily: parts.kFontFamily,
    fontSize: 16,
    cursorStyle: 'underline',
    altClickMovesCursor: false,
    rightClickSelectsWord: false,
    ...parts.lookOptions({ highContrast: false, lessMotion: false }),
  });
  const consoleElement = document.getElementById('console');
  term.open(consoleElement);
  consoleElement.setAttribute('role', 'group');
  consoleElement.setAttribute('aria-roledescription', 'console');
  term.textarea.setAttribute('aria-label', 'Réponse');
  const say = parts.makeNotices(document.getElementById('notice'));
  const highContrast = parts.followLook(term, document.getElementById('high-contrast'), say);

  // Everything typed comes here: keys, the on-screen keyboard's text, the
  // key bar's keys and the buttons (term.input).
  const typed = parts.makeTypedKeys();
  const encoder = new TextEncoder();
  const answer = parts.followAnswer(term, document.getElementById('heard'));
  term.onData((data) => {
    answer.typed(data);
    typed.push(encoder.encode(data));
  });

  const page = { term, bells: 0, lastBell: '', runs: 0 };
  const runText = parts.showRunText(document.getElementById('run-text'));
  const sheet = parts.watchSheet(term);
  const runs = parts.wireButtons(term, sheet, say);

  // Keys the page takes before xterm.js: each handler returns false for a
  // key it has taken (xterm.js then leaves it alone). Other parts of the
  // page add theirs with page.addKeyHandler.
  const keyHandlers = [];
  term.attachCustomKeyEventHandler((event) => keyHandlers.every((handle) => handle(event)));
  const leavesConsole = parts.moveFocusByKeys(term, consoleElement,
                                              document.getElementById('controls'));
  keyHandlers.push((event) => !leavesConsole(event));
  keyHandlers.push((event) => {
    if (event.type === 'keydown') answer.keyDown(event);
    return true;
  });
  // Ctrl+C copies a selection; without one it goes to the program, where it
  // is the break key.
  keyHandlers.push((event) => {
    const ctrlC = event.ctrlKey && !event.altKey && !event.metaKey &&
                  (event.key === 'c' || event.key === 'C');
    if (!ctrlC || !term.hasSelection()) return true;
    if (event.type === 'keydown') {
      parts.copyText(term.getSelection());
      term.clearSelection();
    }
    event.preventDefault();
    return false;
  });

  const bell = parts.makeBell(consoleElement, page);
  term.onBell(bell.ring);

  let keyBar = null;
  const fit = parts.fitConsole(term, consoleElement, {
    // As large as the window allows: a large screen shows a large console.
    largest: Infinity,
    smallest: 4,
    legibleCellHeight: parts.kLegibleCellHeight,

    reservedBelow: () => (keyBar ? keyBar.height() : 0),
  });
  keyBar = parts.makeKeyBar(term, document.getElementById('key-bar'),
                            document.getElementById('show-keys'), () => fit.later(), say);
  fit.fit();
  // The console has its size: the page may show (page.css).
  document.body.classList.add('laid-out');

  parts.handleTouches(term, consoleElement, async (text) => {
    const done = await parts.copyText(text);
    say(done ? 'Sélection copiée dans le presse-papiers.' : 'La copie a été refusée.');
  });

  // What the program calls (web/page_bridge.cpp).
  const hooks = {
    write(bytes) {
      term.write(bytes);
    },
    // The same run as lines, for screen readers, and the answer typed.
    writeLines(bytes, answerBefore) {
      runText.write(bytes, answerBefore);
    },
    showAnswer: (text, caret, insert) => answer.show(text, caret, insert, typed.pending()),
    showLegend: (text) => runs.showLegend(text),
    // Resolves when keys are waiting, or after timeoutMs (never when < 0).
    waitInput(timeoutMs) {
      // Once what the program wrote before it waits is in xterm.js'
      // buffer, the screen may show the sheet just drawn.
      term.write('', sheet.look);
      return typed.wait(timeoutMs);
    },
    // Up to `room` bytes of what was typed, oldest first.
    takeInput: (room) => typed.take(room),
    dropInput: () => typed.drop(),
    runStarted() {
      page.runs += 1;
      runs.runStarted();
      runText.runStarted();
    },
    runEnded: () => runs.runEnded(),
    waitNewRun: () => runs.waitNewRun(),
  };

  // A handle for the browser tests and the benchmark, and for the page's
  // other parts: a notice, a key handler.
  Object.assign(page, {
    audioState: bell.audioState,
    screenText: sheet.screenText,
    sheetText: sheet.sheetText,
    highContrast,
    say,
    addKeyHandler: (handle) => keyHandlers.push(handle),
  });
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
