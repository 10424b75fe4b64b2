// SPDX-License-Identifier: MIT
// What Orca said, read from its debug log: each "SPEECH OUTPUT: '...'"
// entry is one utterance; the lines of a long one go on in the log's next
// lines, indented. The log comes through a terminal (session.sh): its
// lines end with a carriage return too.
import { readFileSync } from 'node:fs';

const kContinued = /^ {18}/;

// The log's text from `since` (a length of it) on, and its length now.
export function logSince(logPath, since = 0) {
  try {
    const text = readFileSync(logPath, 'utf8');
    return { text: text.slice(since), length: text.length };
  } catch {
    return { text: '', length: 0 };
  }
}

// Every utterance so far, in order.
export function utterances(logPath) {
  let text;
  try {
    text = readFileSync(logPath, 'utf8');
  } catch {
    return [];
  }
  const said = [];
  const lines = text.replace(/\r/g, '').split('\n');
  for (let i = 0; i < lines.length; ++i) {
    const at = lines[i].indexOf("SPEECH OUTPUT: '");
    if (at < 0) continue;
    let entry = lines[i].slice(at + "SPEECH OUTPUT: '".length);
    // The voice follows the text: '{'established' ...} or '[{...}].
    const kVoice = /'\s*\[?\{'/;
    while (!kVoice.test(entry) && i + 1 < lines.length && kContinued.test(lines[i + 1])) {
      entry += `\n${lines[++i].replace(kContinued, '')}`;
    }
    const end = entry.search(kVoice);
    said.push(end >= 0 ? entry.slice(0, end) : entry);
  }
  return said;
}

// The words of a line as a listener tells them apart: blanks between
// them are one.
export const words = (text) => text.split(/\s+/).filter((w) => w !== '').join(' ');

// An utterance as the lines it said, each trimmed, blank ones left out.
export const spokenLines = (utterance) => utterance.split('\n').map(words)
  .filter((line) => line !== '');

const pause = (ms) => new Promise((r) => setTimeout(r, ms));

// Polls the log until `test(utterances)` holds; the utterances either way.
export async function waitForSpeech(logPath, test, what, deadlineMs = 20000) {
  const end = Date.now() + deadlineMs;
  for (;;) {
    const said = utterances(logPath);
    if (test(said)) return said;
    if (Date.now() > end) {
      throw new Error(`waited ${deadlineMs} ms for Orca to say ${what}; it said:\n` +
                      said.slice(-15).map((u) => `  ${JSON.stringify(u)}`).join('\n'));
    }
    await pause(50);
  }
}
