// SPDX-License-Identifier: MIT
'use strict';
// The run as text for screen readers. The program writes the run as lines
// (the terminal's line mode's own output) beside the bytes xterm.js draws:
// each row once final, the question's row up to its prompt before each
// wait. They go to a live region, one element a line; the rest of a
// question's row (the answer typed) goes on the question's element once
// final.
window.QuelmarParts = window.QuelmarParts || {};

QuelmarParts.showRunText = (log) => {
  const kLogLines = 1000;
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

  function write(bytes) {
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

  return { write, runStarted };
};
