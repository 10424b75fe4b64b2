// SPDX-License-Identifier: MIT
'use strict';
// The bell: a short square tone, or a flash of the console's frame until
// sound is allowed. One bell at a time: bells that come while one still
// sounds, or within 100 ms of it, are not rung (a pasted flood of digits
// would ring thousands).
window.QuelmarParts = window.QuelmarParts || {};

QuelmarParts.makeBell = (consoleElement, counts) => {
  const kToneSeconds = 0.2;
  const kFlashMs = 150;
  const kGapMs = 100;

  // Sound may start only after the player has pressed a key or touched the
  // page. Making the audio context takes the browser tens of milliseconds,
  // so it is made after the first key has reached the program and been
  // drawn, when the page is idle; later keys only wake it if it sleeps.
  let audio = null;
  let making = false;
  function makeAudio() {
    if (typeof AudioContext === 'function') audio = new AudioContext();
  }
  function allowSound() {
    if (audio) {
      if (audio.state === 'suspended') audio.resume();
      return;
    }
    if (making) return;
    making = true;
    if (typeof requestIdleCallback === 'function') {
      requestIdleCallback(makeAudio, { timeout: 1000 });
    } else {
      setTimeout(makeAudio, 100);
    }
  }
  window.addEventListener('keydown', allowSound, true);
  window.addEventListener('pointerdown', allowSound, true);

  let quietUntil = 0;   // on the page's clock
  let toneEnds = 0;     // on the audio clock, which may run apart from it
  function ring() {
    const now = performance.now();
    if (now < quietUntil) return;
    const sound = audio && audio.state === 'running';
    if (sound && audio.currentTime < toneEnds) return;
    counts.bells += 1;
    if (sound) {
      counts.lastBell = 'sound';
      quietUntil = now + Math.max(kGapMs, kToneSeconds * 1000 + 10);
      const start = audio.currentTime;
      toneEnds = start + kToneSeconds + 0.01;
      const tone = audio.createOscillator();
      const volume = audio.createGain();
      tone.type = 'square';
      tone.frequency.value = 800;
      volume.gain.setValueAtTime(0.06, start);
      volume.gain.setValueAtTime(0, start + kToneSeconds);
      tone.connect(volume).connect(audio.destination);
      tone.start(start);
      tone.stop(toneEnds);
      return;
    }
    counts.lastBell = 'flash';
    quietUntil = now + Math.max(kGapMs, kFlashMs);
    consoleElement.classList.add('bell');
    setTimeout(() => consoleElement.classList.remove('bell'), kFlashMs);
  }
  return { ring, audioState: () => audio?.state };
};
