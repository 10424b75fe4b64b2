// SPDX-License-Identifier: MIT
'use strict';
// The console's look: the PC text palette, its lighter colours for more
// contrast, the fonts, the blink rate and the cursor; and how it follows
// the player's wishes: "Contraste élevé", remembered, or the system's
// prefers-contrast: more, draw the three colours that are too dark on
// black lighter; the system's prefers-reduced-motion: reduce stops every
// blink.
window.QuelmarParts = window.QuelmarParts || {};

// The PC text palette, in the order xterm.js names the ANSI colours.
QuelmarParts.kTheme = {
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

// The PC colours below 4.5:1 on black, and the lighter ones drawn instead
// with more contrast: light blue (questions, typed answers), magenta
// ("quit", "debut"), dark grey (the blinking second title line). Each is at
// least 5:1 on black and still tells apart from its neighbours.
QuelmarParts.kHighContrastColours = {
  brightBlue: '#7777FF',
  magenta: '#CC44CC',
  brightBlack: '#808080',
};

// What the console is drawn with, for xterm.js' Terminal: the look alone.
// Blinking text changes phase about four times a second, as on a PC (the
// program's kBlinkPhaseMs, console/screen.h, which a test holds it to); with
// less motion nothing blinks (the blinking text stands still and shows, the
// cursor is steady).
QuelmarParts.lookOptions = ({ highContrast, lessMotion }) => ({
  theme: highContrast ? { ...QuelmarParts.kTheme, ...QuelmarParts.kHighContrastColours }
    : QuelmarParts.kTheme,
  cursorBlink: !lessMotion,
  blinkIntervalDuration: lessMotion ? 0 : 265,
});

// Monospace fonts that hold every glyph of the PC code page (box drawing,
// the glyphs of the control codes) come first.
QuelmarParts.kFontFamily = [
  '"DejaVu Sans Mono"', '"Lucida Console"', 'Consolas', '"Liberation Mono"',
  'Menlo', '"Courier New"', 'monospace',
].join(', ');

// Follows the player's and the system's wishes from the start: sets the
// look's options on `term` now and whenever one changes; the button says
// its new state (`say`, a notice). Returns whether more contrast is on.
QuelmarParts.followLook = (term, contrastButton, say) => {
  const kContrastKey = 'quelmar.contraste-eleve';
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
  const highContrast = () => (chosen === null ? moreContrast.matches : chosen);

  function apply() {
    const high = highContrast();
    Object.assign(term.options,
                  QuelmarParts.lookOptions({ highContrast: high, lessMotion: lessMotion.matches }));
    contrastButton.setAttribute('aria-pressed', String(high));
    document.body.classList.toggle('high-contrast', high);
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
    apply();
    say(chosen ? 'Contraste élevé activé.' : 'Contraste élevé désactivé.');
    term.focus();
  });
  moreContrast.addEventListener('change', apply);
  lessMotion.addEventListener('change', apply);
  apply();
  return highContrast;
};
