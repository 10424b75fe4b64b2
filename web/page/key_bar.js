// SPDX-License-Identifier: MIT
'use strict';
// The key bar: the PC keys a phone's keyboard lacks, each sending the bytes
// xterm.js sends for the real key, so that the program's key decoder reads
// them as it reads a terminal. Shown on touch screens, and anywhere with
// the "Barre de touches" button. A tap on a key leaves the focus (and so
// the on-screen keyboard) in the console and does not scroll the page.
//
// Also the kind of on-screen keyboard the console asks for: digits first
// (the answers are numbers), an Enter key labelled for sending, and a key
// of the bar to switch to the letters (the number reader takes &H, E, D and
// suffixes) and back.
window.QuelmarParts = window.QuelmarParts || {};

// The keys, in the bar's order, each with the bytes xterm.js sends for the
// real key. The cursor keys, Home and End are ESC O ... in xterm's
// application cursor mode and ESC [ ... otherwise; with Ctrl they carry ;5
// either way.
QuelmarParts.kBarKeys = (() => {
  const cursorKey = (final) => (applicationCursor) => (applicationCursor ? '\x1bO' : '\x1b[') +
    final;
  const fixed = (bytes) => () => bytes;
  return [
    ['Échap', fixed('\x1b')],
    ['Tab', fixed('\t')],
    ['Inser', fixed('\x1b[2~')],
    ['Suppr', fixed('\x1b[3~')],
    ['Début', cursorKey('H')],
    ['Fin', cursorKey('F')],
    ['←', cursorKey('D')],
    ['→', cursorKey('C')],
    ['Ctrl+←', fixed('\x1b[1;5D')],
    ['Ctrl+→', fixed('\x1b[1;5C')],
    ['Entrée', fixed('\r')],
    // The break key: Ctrl+C.
    ['Rupture', fixed('\x03')],
    // Ctrl+T, which browsers keep for a new tab.
    ['Légende', fixed('\x14')],
  ].map(([label, bytes]) => ({ label, bytes }));
})();

// Held down, the keys that move or remove repeat, as on a keyboard.
QuelmarParts.kRepeatingKeys = new Set(['Suppr', '←', '→', 'Ctrl+←', 'Ctrl+→']);

QuelmarParts.makeKeyBar = (term, bar, showButton, onShownChange, say) => {
  const textarea = term.textarea;
  textarea.setAttribute('enterkeyhint', 'send');
  const letters = document.createElement('button');
  function showLetters(on) {
    textarea.setAttribute('inputmode', on ? 'text' : 'numeric');
    letters.textContent = on ? '123' : 'ABC';
  }
  showLetters(false);

  function backToConsole() {
    if (document.activeElement !== textarea) term.focus();
  }

  const kRepeatDelayMs = 500;
  const kRepeatEveryMs = 80;

  for (const key of QuelmarParts.kBarKeys) {
    const { label } = key;
    const bytes = () => key.bytes(term.modes.applicationCursorKeysMode);
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = label;
    let timer = 0;
    let repeated = false;
    const stop = () => {
      clearTimeout(timer);
      clearInterval(timer);
      timer = 0;
    };
    if (QuelmarParts.kRepeatingKeys.has(label)) {
      button.addEventListener('pointerdown', () => {
        stop();
        repeated = false;
        timer = setTimeout(() => {
          repeated = true;
          term.input(bytes(), true);
          timer = setInterval(() => term.input(bytes(), true), kRepeatEveryMs);
        }, kRepeatDelayMs);
      });
      for (const end of ['pointerup', 'pointercancel', 'pointerleave']) {
        button.addEventListener(end, stop);
      }
    }
    button.addEventListener('click', () => {
      // A key that has repeated has been sent already.
      if (!repeated) term.input(bytes(), true);
      repeated = false;
      backToConsole();
    });
    bar.appendChild(button);
  }
  letters.type = 'button';
  letters.addEventListener('click', () => {
    showLetters(textarea.getAttribute('inputmode') !== 'text');
    // The keyboard takes the new kind when the field is focused again.
    if (document.activeElement === textarea) textarea.blur();
    term.focus();
  });
  bar.appendChild(letters);

  // A press on a key must not take the focus from the console.
  bar.addEventListener('pointerdown', (event) => event.preventDefault());
  bar.addEventListener('mousedown', (event) => event.preventDefault());
  // A key held down repeats; no menu of the browser's comes up over it.
  bar.addEventListener('contextmenu', (event) => event.preventDefault());
  // A key Tab reaches is scrolled whole into the bar's row, with its focus
  // ring: the browser leaves one that shows in part where it is.
  bar.addEventListener('focusin', (event) => {
    const key = event.target.getBoundingClientRect();
    const row = bar.getBoundingClientRect();
    const margin = 6;
    if (key.left < row.left) bar.scrollLeft -= row.left - key.left + margin;
    else if (key.right > row.right) bar.scrollLeft += key.right - row.right + margin;
  });

  const touchScreen = window.matchMedia('(pointer: coarse)');
  let chosen = null;   // the player's choice with the button, once made
  function update() {
    const shown = chosen ?? touchScreen.matches;
    bar.hidden = !shown;
    document.body.classList.toggle('keys-shown', shown);
    showButton.setAttribute('aria-pressed', String(shown));
    onShownChange();
  }
  touchScreen.addEventListener('change', update);
  showButton.addEventListener('click', () => {
    chosen = bar.hidden;
    update();
    say(chosen ? 'Barre de touches affichée.' : 'Barre de touches masquée.');
    term.focus();
  });
  update();

  // Where the on-screen keyboard covers the page rather than shrinking it,
  // the bar rides on top of it.
  const viewport = window.visualViewport;
  function follow() {
    const covered = window.innerHeight - (viewport.offsetTop + viewport.height);
    bar.style.transform = covered > 1 && viewport.scale <= 1.01 ? `translateY(${-covered}px)` : '';
  }
  if (viewport) {
    viewport.addEventListener('resize', follow);
    viewport.addEventListener('scroll', follow);
  }

  return { height: () => (bar.hidden ? 0 : bar.offsetHeight) };
};
