// SPDX-License-Identifier: MIT
// The test's X display as a player uses it: windows found by name, the
// pointer's click and the keys typed as X events (xdotool), which the
// screen reader hears as it hears a keyboard.
import { execFileSync } from 'node:child_process';

const xdotool = (...args) => execFileSync('xdotool', args, { encoding: 'utf8' }).trim();
const pause = (ms) => new Promise((r) => setTimeout(r, ms));

// The first visible window whose class matches, once it shows.
export async function findWindow(className, deadlineMs = 20000) {
  const end = Date.now() + deadlineMs;
  for (;;) {
    try {
      const found = xdotool('search', '--onlyvisible', '--class', className).split('\n')[0];
      if (found) return found;
    } catch {
      // none yet: xdotool fails when nothing matches
    }
    if (Date.now() > end) throw new Error(`no window of class ${className} came`);
    await pause(100);
  }
}

export function focusWindow(window) {
  xdotool('windowfocus', '--sync', window);
}

// A click at (x, y) of the screen.
export function clickAt(x, y) {
  xdotool('mousemove', '--sync', String(Math.round(x)), String(Math.round(y)), 'click', '1');
}

// Text typed key by key, as a player types, then keys by their X names.
export function typeText(text) {
  xdotool('type', '--delay', '40', text);
}

export function pressKeys(...names) {
  xdotool('key', '--delay', '40', ...names);
}
