// SPDX-License-Identifier: MIT
'use strict';
// Touches on the console. xterm.js cancels every touch on its screen (and
// turns a drag into cursor keys, which the program answers with a beep),
// so the console keeps its touches from it and gives them their meaning on
// a phone:
// - a tap gives the console the focus, which opens the on-screen keyboard;
// - a drag scrolls the page (when it is taller than the window), two
//   fingers zoom it, as everywhere else;
// - a long press starts a selection of xterm.js at that cell, which the
//   finger then extends; when it is lifted the selection is copied.
window.QuelmarParts = window.QuelmarParts || {};

QuelmarParts.handleTouches = (term, consoleElement, onSelected) => {
  const kTapMs = 400;         // longer is a long press, as on Android
  const kSlopPx = 10;         // a finger that moves more drags
  let press = null;           // the one finger on the console, if any

  function cellAt(x, y) {
    const box = consoleElement.querySelector('.xterm-screen').getBoundingClientRect();
    const clamp = (v, top) => Math.max(0, Math.min(top, v));
    return {
      column: clamp(Math.floor((x - box.left) / (box.width / term.cols)), term.cols - 1),
      row: clamp(Math.floor((y - box.top) / (box.height / term.rows)), term.rows - 1),
    };
  }

  function selectTo(touch) {
    const { anchor } = press;
    const end = cellAt(touch.clientX, touch.clientY);
    const from = anchor.row * term.cols + anchor.column;
    const to = end.row * term.cols + end.column;
    const first = Math.min(from, to);
    const viewportY = term.buffer.active.viewportY;
    term.select(first % term.cols, viewportY + Math.floor(first / term.cols),
                Math.abs(to - from) + 1);
  }

  function startSelection() {
    press.selecting = true;
    press.anchor = cellAt(press.x, press.y);
    selectTo({ clientX: press.x, clientY: press.y });
  }

  consoleElement.addEventListener('touchstart', (event) => {
    event.stopPropagation();
    if (press) clearTimeout(press.timer);
    if (event.touches.length !== 1) {
      press = null;   // two fingers: the browser's pinch zoom
      return;
    }
    const touch = event.touches[0];
    press = { id: touch.identifier, x: touch.clientX, y: touch.clientY,
              at: event.timeStamp, moved: false, selecting: false };
    press.timer = setTimeout(() => {
      if (press && !press.moved) startSelection();
    }, kTapMs);
  }, { passive: true });

  consoleElement.addEventListener('touchmove', (event) => {
    event.stopPropagation();
    if (!press) return;
    const touch = [...event.changedTouches].find((t) => t.identifier === press.id);
    if (!touch) return;
    if (press.selecting) {
      event.preventDefault();   // the finger selects; the page stays
      selectTo(touch);
      return;
    }
    if (Math.hypot(touch.clientX - press.x, touch.clientY - press.y) > kSlopPx) {
      press.moved = true;   // a drag: the browser scrolls the page
      clearTimeout(press.timer);
    }
  }, { passive: false });

  consoleElement.addEventListener('touchend', (event) => {
    event.stopPropagation();
    if (!press) return;
    const done = press;
    press = null;
    clearTimeout(done.timer);
    if (done.selecting) {
      event.preventDefault();   // no click, no menu
      if (term.hasSelection()) onSelected(term.getSelection());
      return;
    }
    if (!done.moved && event.timeStamp - done.at < kTapMs) {
      // A tap: the focus, and no mouse events after it (xterm.js would
      // take them for a click that clears nothing and moves nothing).
      event.preventDefault();
      if (term.hasSelection()) term.clearSelection();
      term.focus();
    }
  }, { passive: false });

  consoleElement.addEventListener('touchcancel', (event) => {
    event.stopPropagation();
    if (press) clearTimeout(press.timer);
    press = null;
  });

  // The browser's own long press (its menu) may come first: it starts the
  // selection too, and its menu would hide it.
  consoleElement.addEventListener('contextmenu', (event) => {
    if (!press || press.moved) return;
    event.preventDefault();
    clearTimeout(press.timer);
    if (!press.selecting) startSelection();
  });
};
