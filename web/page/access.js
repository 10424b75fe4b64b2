// SPDX-License-Identifier: MIT
'use strict';
// The page for every player: the run as text for screen readers, the
// keyboard alone, more contrast and no motion where asked.
//
// - The program writes the run as lines (the terminal's line mode's own
//   output) beside the bytes xterm.js draws: each row once final, the
//   question's row up to its prompt before each wait. They go to a live
//   region, one element a line; the rest of a question's row (the answer
//   typed) goes on the question's element once final.
// - Shift+Tab leaves the console for the first button; Tab from the last
//   button comes back to it (Tab itself is one of the program's keys).
// - "Contraste élevé", remembered, or the system's prefers-contrast: more,
//   draw the three colours that are too dark on black lighter; the system's
//   prefers-reduced-motion: reduce stops every blink.
window.QuelmarParts = window.QuelmarParts || {};

// The text area of the console is named in French from its start.
if (typeof Terminal === 'function' && Terminal.strings) Terminal.strings.promptLabel = 'Réponse';

// The PC colours below 4.5:1 on black, and the lighter ones drawn instead
// with more contrast: light blue (questions, typed answers), magenta
// ("quit", "debut"), dark grey (the blinking second title line). Each is at
// least 5:1 on black and still tells apart from its neighbours.
QuelmarParts.kHighContrastColours = {
  brightBlue: '#7777FF',
  magenta: '#CC44CC',
  brightBlack: '#808080',
};

QuelmarParts.makeAccessible = (term, elements, theme) => {
  const { consoleElement, log, contrastButton, controls } = elements;
  const kBlinkMs = 265;
  const kLogLines = 1000;
  const kContrastKey = 'quelmar.contraste-eleve';

  // --- the console's name and role ----------------------------------------

  consoleElement.setAttribute('role', 'group');
  consoleElement.setAttribute('aria-roledescription', 'console');
  if (term.textarea) term.textarea.setAttribute('aria-label', 'Réponse');

  // --- the run as lines ------------------------------------------------------

  const decoder = new TextDecoder();
  let open = null;  // the element of a line not ended yet (a question's row)

  function addText(text) {
    if (text === '') return;
    if (!open) {
      open = document.createElement('p');
      log.appendChild(open);
    }
    open.appendChild(document.createTextNode(text));
  }

  function writeLines(bytes) {
    const parts = decoder.decode(bytes, { stream: true }).split('\n');
    parts.forEach((part, i) => {
      addText(part);
      if (i < parts.length - 1) open = null;  // the line ended
    });
    while (log.childElementCount > kLogLines) log.firstElementChild.remove();
  }

  function runStarted() {
    log.replaceChildren();
    open = null;
  }

  // --- the keyboard alone -----------------------------------------------------

  // The buttons that can take the focus now, in the page's order.
  function focusable() {
    return [...document.querySelectorAll('button')]
      .filter((b) => !b.disabled && b.getClientRects().length > 0 &&
                     getComputedStyle(b).visibility !== 'hidden');
  }

  // For xterm.js' key handler: true when the key leaves the console and the
  // program must not see it.
  function leavesConsole(event) {
    if (event.key !== 'Tab' || !event.shiftKey || event.ctrlKey || event.altKey ||
        event.metaKey) {
      return false;
    }
    if (event.type === 'keydown') {
      event.preventDefault();
      const first = focusable().find((b) => controls.contains(b)) || focusable()[0];
      if (first) first.focus();
    }
    return true;
  }

  // xterm.js focuses the console without scrolling: when the keyboard
  // brings the focus back to it (Tab, Enter on a button, on Nouvelle
  // partie) while the page is scrolled down to the buttons, past the
  // console's top, the page goes back up to it. After a click or a touch
  // the page stays where the player put it (the notice under the buttons
  // in sight); so it does while the page is zoomed in.
  let byKey = true;
  document.addEventListener('keydown', () => { byKey = true; }, true);
  document.addEventListener('pointerdown', () => { byKey = false; }, true);
  if (term.textarea) {
    term.textarea.addEventListener('focus', () => {
      if (!byKey || (window.visualViewport && window.visualViewport.scale > 1.01)) return;
      if (consoleElement.getBoundingClientRect().top < 0) {
        consoleElement.scrollIntoView({ block: 'start', inline: 'nearest' });
      }
    });
  }

  document.addEventListener('keydown', (event) => {
    if (event.key !== 'Tab' || event.shiftKey || event.ctrlKey || event.altKey ||
        event.metaKey) {
      return;
    }
    const buttons = focusable();
    if (buttons.length > 0 && document.activeElement === buttons[buttons.length - 1]) {
      event.preventDefault();
      term.focus();
    }
  });

  // --- contrast and motion -----------------------------------------------------

  const moreContrast = window.matchMedia('(prefers-contrast: more)');
  const lessMotion = window.matchMedia('(prefers-reduced-motion: reduce)');

  function storedContrast() {
    try {
      const value = window.localStorage.getItem(kContrastKey);
      return value === 'on' ? true : value === 'off' ? false : null;
    } catch {
      return null;  // storage refused: the system's choice holds
    }
  }

  // The player's choice, when made: it holds over the system's.
  let chosen = storedContrast();
  function highContrast() {
    return chosen === null ? moreContrast.matches : chosen;
  }

  function applyLook() {
    const high = highContrast();
    term.options.theme = high ? { ...theme, ...QuelmarParts.kHighContrastColours } : theme;
    contrastButton.setAttribute('aria-pressed', String(high));
    document.body.classList.toggle('high-contrast', high);
    // Nothing blinks: the blinking text stands still and shows, the cursor
    // is steady.
    const still = lessMotion.matches;
    term.options.cursorBlink = !still;
    term.options.blinkIntervalDuration = still ? 0 : kBlinkMs;
  }

  // The program sets the cursor's shape with its blinking forms (ESC [ 1 q,
  // ESC [ 3 q): with less motion, the same shape steady.
  term.parser.registerCsiHandler({ intermediates: ' ', final: 'q' }, (params) => {
    if (!lessMotion.matches) return false;
    const style = Number(params[0]) || 1;
    term.options.cursorStyle = style <= 2 ? 'block' : style <= 4 ? 'underline' : 'bar';
    term.options.cursorBlink = false;
    return true;
  });

  contrastButton.addEventListener('click', () => {
    chosen = !highContrast();
    try {
      window.localStorage.setItem(kContrastKey, chosen ? 'on' : 'off');
    } catch {
      // not remembered for the next visit; this page still switches
    }
    applyLook();
    term.focus();
  });
  moreContrast.addEventListener('change', applyLook);
  lessMotion.addEventListener('change', applyLook);
  applyLook();

  return { writeLines, runStarted, leavesConsole, highContrast };
};
