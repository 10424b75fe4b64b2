// SPDX-License-Identifier: MIT
'use strict';
// The run as text for screen readers. The program writes the run as lines
// (the terminal's line mode's own output) beside the bytes xterm.js draws:
// each row once final, the question's row up to its prompt before each
// wait, the rest of that row (the answer typed) once final. Each update goes
// to the live region as one element, its lines in order, so that a screen
// reader speaks it whole and in order; a new element rather than more text
// on an old one, which a browser would have read again. The lines are the
// logical ones: a row the text filled to its last column goes on in the
// next. The answer typed is left out (the player typed it and heard it
// typed); what the program added after it on its row stays.
window.QuelmarParts = window.QuelmarParts || {};

// No DOM: the lines of each update, from the text of the updates in turn.
QuelmarParts.makeRunLines = (columns = 80) => {
  let line = '';      // the logical line not ended yet: its full rows
  let row = '';       // the row not ended yet, as written so far
  let heard = 0;      // characters of line + row already in an update
  const length = (text) => [...text].length;

  // `text`: what the program wrote for one update. `answer`: what the
  // screen showed after the last question's prompt (the answer typed), left
  // out where the line it ends goes on with it.
  function update(text, answer = '') {
    const parts = text.split('\n');
    const lines = [];
    parts.forEach((part, i) => {
      row += part;
      if (i === parts.length - 1) return;   // the row goes on
      line += row;
      const full = length(row) >= columns;
      row = '';
      if (full) return;                      // the line goes on in the next row
      let said = [...line].slice(heard).join('');
      if (heard > 0 && answer !== '' && said.startsWith(answer)) said = said.slice(answer.length);
      said = said.trim();
      if (said !== '') lines.push(said);
      line = '';
      heard = 0;
    });
    // The question awaited, up to its prompt.
    const pending = [...line + row].slice(heard).join('').trim();
    if (pending !== '') lines.push(pending);
    const asked = length(line + row) > heard;
    heard = length(line + row);
    return { lines, asked };
  }

  return { update };
};

QuelmarParts.showRunText = (log) => {
  const kUpdates = 500;
  const decoder = new TextDecoder();
  let lines = QuelmarParts.makeRunLines();
  // A screen reader leaves the changes of a page still loading unsaid: the
  // updates written before the page has loaded (the title and the first
  // question) go to the region once it has.
  let held = document.readyState === 'complete' ? null : [];
  if (held) {
    window.addEventListener('load', () => {
      const waiting = held;
      held = null;
      waiting.forEach(show);
    }, { once: true });
  }

  function show(update) {
    const element = document.createElement('p');
    update.forEach((text, i) => {
      if (i > 0) element.appendChild(document.createElement('br'));
      element.appendChild(document.createTextNode(text));
    });
    log.appendChild(element);
    while (log.childElementCount > kUpdates) log.firstElementChild.remove();
  }

  // Returns whether the update asked a question.
  function write(bytes, answer) {
    const update = lines.update(decoder.decode(bytes, { stream: true }), answer);
    if (update.lines.length === 0) return update.asked;
    if (held) held.push(update.lines);
    else show(update.lines);
    return update.asked;
  }

  function runStarted() {
    log.replaceChildren();
    if (held) held = [];
    lines = QuelmarParts.makeRunLines();
  }

  return { write, runStarted };
};
