// SPDX-License-Identifier: MIT
// Puts the page together as one file: every "@INLINE name@" of
// page/page.html becomes the text of that file (a file of page/, xterm.js and
// its style sheet, or the program built by Emscripten with its WebAssembly
// inside), so that the page opens from disk with no other file and no
// network. Its top names the licences of what it holds (licences.mjs), as
// the link's trace (LINK_TRACE, from link_trace.sh) shows them.
// Usage: node assemble_page.mjs PROGRAM.js LINK_TRACE OUT.html
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { licenceNotice, linkedArchives } from './licences.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const [programPath, tracePath, outPath] = process.argv.slice(2);
if (!programPath || !tracePath || !outPath) {
  console.error('usage: node assemble_page.mjs PROGRAM.js LINK_TRACE OUT.html');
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
let notice;
try {
  notice = licenceNotice(linkedArchives(readFileSync(tracePath, 'utf8')));
} catch (error) {
  console.error(`assemble_page: ${error.message}`);
  process.exit(1);
}

// The notice goes right after the character set, which browsers look for
// in the first 1024 bytes.
const template = readFileSync(join(here, 'page', 'page.html'), 'utf8')
  .replace(/<meta charset="utf-8">\n/i, (charset) => charset + notice);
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
