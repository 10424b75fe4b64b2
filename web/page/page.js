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

  const encoder = new TextEncoder();
  const notice = document.getElementById('notice');
  const newRunButton = document.getElementById('new-run');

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

  term.onData((data) => {
    typed.push(encoder.encode(data));
    wake();
  });

  // Ctrl+C copies a selection; without one it goes to the program, where it
  // is the break key.
  term.attachCustomKeyEventHandler((event) => {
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

  // --- the bell ------------------------------------------------------------

  // Sound may start only after the user has pressed a key or clicked, so the
  // audio context is made then; until it runs, the bell flashes the frame.
  let audio = null;
  function allowSound() {
    if (!audio && typeof AudioContext === 'function') audio = new AudioContext();
    if (audio && audio.state === 'suspended') audio.resume();
  }
  window.addEventListener('keydown', allowSound, true);
  window.addEventListener('pointerdown', allowSound, true);

  function bell() {
    page.bells += 1;
    if (audio && audio.state === 'running') {
      page.lastBell = 'sound';
      const start = audio.currentTime;
      const tone = audio.createOscillator();
      const volume = audio.createGain();
      tone.type = 'square';
      tone.frequency.value = 800;
      volume.gain.setValueAtTime(0.06, start);
      volume.gain.setValueAtTime(0, start + 0.2);
      tone.connect(volume).connect(audio.destination);
      tone.start(start);
      tone.stop(start + 0.21);
      return;
    }
    page.lastBell = 'flash';
    consoleElement.classList.add('bell');
    setTimeout(() => consoleElement.classList.remove('bell'), 150);
  }
  term.onBell(bell);

  // --- the screen as text: copy and save -----------------------------------

  function screenText() {
    const buffer = term.buffer.active;
    const rows = [];
    for (let row = 0; row < term.rows; ++row) {
      const line = buffer.getLine(buffer.viewportY + row);
      // Blanks at the end of a row show nothing: the text leaves them out.
      rows.push(line ? line.translateToString(true).replace(/ +$/, '') : '');
    }
    return rows.join('\n') + '\n';
  }

  function say(text) {
    notice.textContent = text;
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
    const done = await copyText(screenText());
    say(done ? 'Feuille copiée dans le presse-papiers.' : 'La copie a été refusée.');
    term.focus();
  });

  document.getElementById('save-sheet').addEventListener('click', () => {
    const file = new Blob([screenText()], { type: 'text/plain;charset=utf-8' });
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
    typed.push(Uint8Array.of(20));
    wake();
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

  // What the program calls (web/page_hooks.cpp).
  const hooks = {
    write(bytes) {
      term.write(bytes);
    },
    // Resolves when keys are waiting, or after timeoutMs (never when < 0).
    waitInput(timeoutMs) {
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
    },
    runEnded() {
      document.body.dataset.run = 'ended';
      newRunButton.disabled = false;
    },
    waitNewRun() {
      return new Promise((resolve) => { startNewRun = resolve; });
    },
  };

  // A handle for the browser tests and the benchmark.
  const page = { term, screenText, bells: 0, lastBell: '', runs: 0 };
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
