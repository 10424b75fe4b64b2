// SPDX-License-Identifier: MIT
// The program's version text, read where it lives,
// creation/program_flow.h, as CMake reads it: a new version needs no test
// changed.
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const flow = readFileSync(join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'creation',
                               'program_flow.h'), 'utf8');
const found = flow.match(/kVersionText = "(Quelmar v[0-9.]+)"/);
if (!found) throw new Error('no version text in creation/program_flow.h');
export const versionText = found[1];

// The PC's blink phase, read where it lives, console/screen.h: the page
// blinks its cells at the same rate as the Windows console.
const screen = readFileSync(join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'console',
                                 'screen.h'), 'utf8');
const blink = screen.match(/kBlinkPhaseMs = ([0-9]+);/);
if (!blink) throw new Error('no blink phase in console/screen.h');
export const blinkPhaseMs = Number(blink[1]);
