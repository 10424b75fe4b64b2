// SPDX-License-Identifier: MIT
'use strict';
// The bytes typed in the page (keys, the on-screen keyboard, the key bar,
// the buttons), kept in order until the program takes them, and the
// program's wait for them. No DOM: the node tests run it as it is.
window.QuelmarParts = window.QuelmarParts || {};

QuelmarParts.makeTypedKeys = (timers = globalThis) => {
  let chunks = [];         // Uint8Array chunks not yet taken
  let wakeReader = null;   // resolves the program's wait for input

  function wake() {
    if (wakeReader) {
      const resolve = wakeReader;
      wakeReader = null;
      resolve();
    }
  }

  return {
    push(bytes) {
      if (bytes.length > 0) chunks.push(bytes);
      wake();
    },
    // Resolves when bytes are waiting, or after timeoutMs (never when < 0).
    wait(timeoutMs) {
      if (chunks.length > 0) return Promise.resolve();
      return new Promise((resolve) => {
        wakeReader = resolve;
        if (timeoutMs >= 0) timers.setTimeout(wake, timeoutMs);
      });
    },
    // Up to `room` bytes, oldest first, in one array.
    take(room) {
      const taken = [];
      let size = 0;
      while (chunks.length > 0 && size < room) {
        const chunk = chunks[0];
        const part = chunk.subarray(0, room - size);
        taken.push(part);
        size += part.length;
        if (part.length === chunk.length) chunks.shift();
        else chunks[0] = chunk.subarray(part.length);
      }
      const bytes = new Uint8Array(size);
      let at = 0;
      for (const part of taken) {
        bytes.set(part, at);
        at += part.length;
      }
      return bytes;
    },
    drop() {
      chunks = [];
    },
    // Whether bytes wait that the program has not taken yet.
    pending: () => chunks.length > 0,
  };
};
