// SPDX-License-Identifier: MIT
'use strict';
// The notices and the buttons under the console: "Copier la feuille",
// "Enregistrer", "Légende" and "Nouvelle partie".
window.QuelmarParts = window.QuelmarParts || {};

// One notice at a time, on its own line: a new one takes the place of the
// last, and each goes after a while.
QuelmarParts.makeNotices = (notice) => {
  const kNoticeMs = 8000;
  let timer = 0;
  return (text) => {
    clearTimeout(timer);
    notice.textContent = text;
    if (text) timer = setTimeout(() => { notice.textContent = ''; }, kNoticeMs);
  };
};

// The clipboard API first; the older copy command where it is refused.
QuelmarParts.copyText = async (text) => {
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
};

// Returns the run's two ends for the program's hooks: the start of a run,
// and its end, after which "Nouvelle partie" waits to start the next.
QuelmarParts.wireButtons = (term, sheet, say) => {
  const byId = (id) => document.getElementById(id);

  byId('copy-sheet').addEventListener('click', async () => {
    const done = await QuelmarParts.copyText(sheet.sheetText());
    say(done ? 'Feuille copiée dans le presse-papiers.' : 'La copie a été refusée.');
    term.focus();
  });

  byId('save-sheet').addEventListener('click', () => {
    const file = new Blob([sheet.sheetText()], { type: 'text/plain;charset=utf-8' });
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
  // button types it instead. Whether it shows comes from the program.
  const legendButton = byId('legend');
  legendButton.addEventListener('click', () => {
    term.input('\x14', true);
    term.focus();
  });

  const newRunButton = byId('new-run');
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

  return {
    runStarted() {
      document.body.dataset.run = 'running';
      legendButton.setAttribute('aria-pressed', 'false');
    },
    runEnded() {
      document.body.dataset.run = 'ended';
      newRunButton.disabled = false;
      // The keyboard alone goes on from there.
      newRunButton.focus();
    },
    waitNewRun: () => new Promise((resolve) => { startNewRun = resolve; }),
    // The legend's row when it comes (its words read out), '' when it goes.
    showLegend(text) {
      legendButton.setAttribute('aria-pressed', String(text !== ''));
      say(text !== '' ? `Légende : ${text.split(/ +/).join(' ')}.` : 'Légende masquée.');
    },
  };
};
