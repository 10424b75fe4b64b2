// SPDX-License-Identifier: MIT
// The page's scripts (web/page/*.js) as the page runs them, without a
// browser: the files are run in a context of their own, whose global
// object is its `window`, and what they add to window.QuelmarParts is
// returned. Only the parts that touch no page
// at load time, and whose functions under test need none, are tested so.
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import vm from 'node:vm';

const pageDir = join(dirname(fileURLToPath(import.meta.url)), '..', 'page');

// window.QuelmarParts after running the named files of page/ in order.
export function loadParts(...names) {
  // As in a page, the global object is the window.
  const context = vm.createContext({ TextDecoder, setTimeout, clearTimeout });
  context.window = context;
  for (const name of names) {
    vm.runInContext(readFileSync(join(pageDir, name), 'utf8'), context, { filename: name });
  }
  return context.QuelmarParts;
}
