// SPDX-License-Identifier: MIT
// Puts the page together as one file: every "@INLINE name@" of
// page/page.html becomes the text of that file (a file of page/, xterm.js and
// its style sheet, or the program built by Emscripten with its WebAssembly
// inside), so that the page opens from disk with no other file and no
// network. Usage: node assemble_page.mjs PROGRAM.js OUT.html
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const [programPath, outPath] = process.argv.slice(2);
if (!programPath || !outPath) {
  console.error('usage: node assemble_page.mjs PROGRAM.js OUT.html');
  process.exit(2);
}

// Any other name is a file of page/.
const sources = {
  'xterm.js': join(here, 'node_modules', '@xterm', 'xterm', 'lib', 'xterm.js'),
  'xterm.css': join(here, 'node_modules', '@xterm', 'xterm', 'css', 'xterm.css'),
  'quelmar.js': programPath,
};

// Inside <script> and <style> only the end tag itself can end the element
// early; "<\/" means the same in a script's strings and nothing else is
// affected. The source-map comment would make the browser ask for a file.
function inlineText(name, text) {
  text = text.replace(/^\/\/# sourceMappingURL=.*$/gm, '');
  return text.replace(/<\/(script|style)/gi, '<\\/$1');
}

// Whoever gets the one file gets the licences of what it holds.
const licenceNotice = `<!--
Quelmar, Copyright (c) 2026 The Quelmar authors, under the MIT licence.
This page also holds:
- xterm.js, Copyright (c) 2017-2019 The xterm.js authors, (c) 2014-2016
  SourceLair Private Company, (c) 2012-2013 Christopher Jeffrey, under the
  MIT licence;
- the Emscripten runtime, Copyright (c) 2010-2022 The Emscripten Authors,
  under the MIT licence (Emscripten is offered under MIT or NCSA).
The MIT licence: permission is hereby granted, free of charge, to any person
obtaining a copy of this software and associated documentation files (the
"Software"), to deal in the Software without restriction, including without
limitation the rights to use, copy, modify, merge, publish, distribute,
sublicense, and/or sell copies of the Software, and to permit persons to whom
the Software is furnished to do so, subject to the following conditions: The
above copyright notice and this permission notice shall be included in all
copies or substantial portions of the Software. THE SOFTWARE IS PROVIDED "AS
IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR IMPLIED, INCLUDING BUT NOT
LIMITED TO THE WARRANTIES OF MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE
AND NONINFRINGEMENT. IN NO EVENT SHALL THE AUTHORS OR COPYRIGHT HOLDERS BE
LIABLE FOR ANY CLAIM, DAMAGES OR OTHER LIABILITY, WHETHER IN AN ACTION OF
CONTRACT, TORT OR OTHERWISE, ARISING FROM, OUT OF OR IN CONNECTION WITH THE
SOFTWARE OR THE USE OR OTHER DEALINGS IN THE SOFTWARE.
-->
`;

// The notice goes right after the character set, which browsers look for
// in the first 1024 bytes.
const template = readFileSync(join(here, 'page', 'page.html'), 'utf8')
  .replace(/<meta charset="utf-8">\n/i, (charset) => charset + licenceNotice);
const unknown = [];
const page = template.replace(/@INLINE ([\w.]+)@/g, (whole, name) => {
  const path = sources[name] ?? join(here, 'page', name);
  if (!existsSync(path)) {
    unknown.push(name);
    return whole;
  }
  return inlineText(name, readFileSync(path, 'utf8'));
});
if (unknown.length > 0) {
  console.error(`assemble_page: nothing to inline for ${unknown.join(', ')}`);
  process.exit(1);
}
writeFileSync(outPath, page);
console.log(`${outPath}: ${page.length} characters`);
