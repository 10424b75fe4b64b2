// SPDX-License-Identifier: MIT
'use strict';
// The keyboard alone: Shift+Tab leaves the console for the first button;
// Tab from the last button comes back to it (Tab itself is one of the
// program's keys); the console is brought back into sight when the keyboard
// brings the focus back to it.
window.QuelmarParts = window.QuelmarParts || {};

// Returns, for xterm.js' key handler, whether a key leaves the console (and
// so the program must not see it).
QuelmarParts.moveFocusByKeys = (term, consoleElement, controls) => {
  // The buttons that can take the focus now, in the page's order.
  function focusable() {
    return [...document.querySelectorAll('button')]
      .filter((b) => !b.disabled && b.getClientRects().length > 0 &&
                     getComputedStyle(b).visibility !== 'hidden');
  }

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
  term.textarea.addEventListener('focus', () => {
    if (!byKey || (window.visualViewport && window.visualViewport.scale > 1.01)) return;
    if (consoleElement.getBoundingClientRect().top < 0) {
      consoleElement.scrollIntoView({ block: 'start', inline: 'nearest' });
    }
  });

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

  return leavesConsole;
};
