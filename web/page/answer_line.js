// SPDX-License-Identifier: MIT
'use strict';
// The answer line heard while it is typed. The program tells the page the
// answer after the prompt, the cursor's place in it and whether it inserts
// (web/web_backend.cpp). With a keyboard, the console's text area holds the
// answer with its caret where the cursor is, so that a screen reader
// reviews it as text and says, as in any text field, the character the
// cursor reaches and the one removed. A few words are said beside it, in
// a status region: the mode Inser enters, the line Échap clears; on a touch
// screen, whose text area the on-screen keyboard owns, also the character
// reached and the one removed.
window.QuelmarParts = window.QuelmarParts || {};

// The editing key the bytes xterm.js sent stand for, or null.
QuelmarParts.editingKey = (bytes) => {
  const keys = {
    '\x1b[D': 'move', '\x1bOD': 'move', '\x1b[C': 'move', '\x1bOC': 'move',
    '\x1b[H': 'move', '\x1bOH': 'move', '\x1b[F': 'move', '\x1bOF': 'move',
    '\x1b[1;5D': 'move', '\x1b[1;5C': 'move',
    '\x7f': 'remove', '\b': 'remove', '\x1b[3~': 'remove',
    '\x1b[2~': 'insert', '\x1b': 'clear',
  };
  return keys[bytes] ?? null;
};

// No DOM: the words said after an editing key, from the answer before it
// and after it ({ text, caret, insert }); `heardAsText`: whether a screen
// reader follows the text itself (the character reached, the one removed).
QuelmarParts.editingWords = (key, before, after, heardAsText) => {
  const named = (glyph) => (glyph === ' ' ? 'espace' : glyph);
  switch (key) {
    case 'insert':
      return before.insert === after.insert ? '' : after.insert ? 'insertion' : 'remplacement';
    case 'clear':
      return before.text !== '' && after.text === '' ? 'ligne effacée' : '';
    case 'move':
      if (heardAsText || before.caret === after.caret) return '';
      return after.caret < after.text.length ? named(after.text[after.caret]) : 'fin';
    case 'remove': {
      if (heardAsText || after.text.length >= before.text.length) return '';
      let at = 0;
      while (at < after.text.length && after.text[at] === before.text[at]) ++at;
      return named(before.text[at]);
    }
    default:
      return '';
  }
};

QuelmarParts.followAnswer = (term, status) => {
  const textarea = term.textarea;
  // A touch screen's keyboard writes in the text area itself, and xterm.js
  // reads what it wrote there: the answer stays out of it.
  const asText = () => !window.matchMedia('(pointer: coarse)').matches;
  let shown = { text: '', caret: 0, insert: false };
  let guess = shown;   // the answer as the keys typed since the program's last make it
  let key = null;

  function say(words) {
    if (words) status.replaceChildren(document.createTextNode(words));
  }

  // The text area's text becomes the answer by the least change, so that a
  // screen reader hears what changed, not the whole line again.
  function mirror(text, caret) {
    const old = textarea.value;
    let start = 0;
    while (start < old.length && start < text.length && old[start] === text[start]) ++start;
    let end = 0;
    while (end < old.length - start && end < text.length - start &&
           old[old.length - 1 - end] === text[text.length - 1 - end]) ++end;
    if (start !== old.length - end || start !== text.length - end) {
      textarea.setRangeText(text.slice(start, text.length - end), start, old.length - end);
    }
    textarea.setSelectionRange(caret, caret);
  }

  return {
    // A glyph typed goes into the text area as its key goes down, as in any
    // text field: a screen reader takes it for the key's echo. Written once
    // the program has drawn it, it would come after a quick Enter and be
    // read again. The program's answer, when it comes, corrects the guess.
    keyDown(event) {
      if (event.key.length !== 1 || event.ctrlKey || event.altKey || event.metaKey ||
          !asText() || document.activeElement !== textarea) {
        return;
      }
      const { text, caret, insert } = guess;
      const rest = text.slice(insert ? caret : caret + 1);
      guess = { text: text.slice(0, caret) + event.key + rest, caret: caret + 1, insert };
      mirror(guess.text, guess.caret);
    },
    typed(bytes) {
      key = QuelmarParts.editingKey(bytes);
    },
    // `more`: keys wait that the program has not read: it shows the answer
    // again after them, and the text area keeps the keys' guess till then.
    show(text, caret, insert, more = false) {
      const now = { text, caret, insert };
      const heardAsText = asText();
      if (!more) {
        if (heardAsText && document.activeElement === textarea) mirror(text, caret);
        guess = now;
      }
      say(QuelmarParts.editingWords(key, shown, now, heardAsText));
      key = null;
      shown = now;
    },
  };
};
