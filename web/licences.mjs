// SPDX-License-Identifier: MIT
// What the one-file page holds beside Quelmar's own code, and under which
// licence: the notice at its top is made of this table. The WebAssembly's
// parts are the archives the linker took members from (web/link_trace.sh
// keeps its --trace); an archive the table does not name stops the build,
// so that a new part cannot come in unnamed. debian/copyright names the same
// parts (web/tests/licences.test.mjs holds it to that).

const mitText = `Permission is hereby granted, free of charge, to any person obtaining a copy
of this software and associated documentation files (the "Software"), to deal
in the Software without restriction, including without limitation the rights
to use, copy, modify, merge, publish, distribute, sublicense, and/or sell
copies of the Software, and to permit persons to whom the Software is
furnished to do so, subject to the following conditions: The above copyright
notice and this permission notice shall be included in all copies or
substantial portions of the Software. THE SOFTWARE IS PROVIDED "AS IS",
WITHOUT WARRANTY OF ANY KIND, EXPRESS OR IMPLIED, INCLUDING BUT NOT LIMITED TO
THE WARRANTIES OF MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND
NONINFRINGEMENT. IN NO EVENT SHALL THE AUTHORS OR COPYRIGHT HOLDERS BE LIABLE
FOR ANY CLAIM, DAMAGES OR OTHER LIABILITY, WHETHER IN AN ACTION OF CONTRACT,
TORT OR OTHERWISE, ARISING FROM, OUT OF OR IN CONNECTION WITH THE SOFTWARE OR
THE USE OR OTHER DEALINGS IN THE SOFTWARE.`;

const llvm = 'the Apache License 2.0 with LLVM Exceptions (Apache-2.0 WITH LLVM-exception, https://llvm.org/LICENSE.txt)';

// name: as the notice and debian/copyright say it; what: the part it plays;
// archives: the Emscripten libraries it comes in (none: always in the page).
export const parts = [
  {
    name: 'xterm.js',
    what: 'the terminal drawn in the page (npm package @xterm/xterm, pinned by web/package-lock.json)',
    copyright: [
      '2017-2019 The xterm.js authors',
      '2014-2016 SourceLair Private Company',
      '2012-2013 Christopher Jeffrey',
      '2011 Fabrice Bellard (the jslinux terminal xterm.js was first forked from)',
      'Microsoft Corporation (the parts taken from Visual Studio Code\'s base library)',
    ],
    terms: 'under the MIT licence',
    archives: [],
  },
  {
    name: 'the Emscripten runtime',
    what: 'the program\'s loader and system calls, and Emscripten\'s own parts of its C library',
    copyright: ['2010-2022 The Emscripten Authors'],
    terms: 'under the MIT licence (Emscripten is offered under MIT or NCSA)',
    archives: ['libnoexit.a', 'libstubs.a', 'libc.a', 'libsockets.a', 'libGL.a', 'libal.a', 'libhtml5.a'],
  },
  {
    name: 'musl',
    what: 'the C library Emscripten builds on: number formatting and reading, strings, wide characters',
    copyright: ['2005-2020 Rich Felker, et al.'],
    terms: 'under the MIT licence',
    archives: ['libc.a'],
  },
  {
    name: 'libc++ and libc++abi',
    what: 'the C++ standard library and its exceptions, of the LLVM Project',
    copyright: ['the LLVM Project contributors'],
    terms: `under ${llvm}`,
    archives: ['libc++.a', 'libc++abi.a'],
  },
  {
    name: 'compiler-rt',
    what: 'the compiler\'s built-in functions (128-bit floating point), of the LLVM Project',
    copyright: ['the LLVM Project contributors'],
    terms: `under ${llvm}`,
    archives: ['libcompiler_rt.a'],
  },
  {
    name: 'dlmalloc',
    what: 'the memory allocator, by Doug Lea',
    copyright: [],
    terms: 'in the public domain (CC0 1.0)',
    archives: ['libdlmalloc.a'],
  },
];

// The archives named in a wasm-ld --trace: "PATH/libc.a(strlen.o)" lines.
export function linkedArchives(trace) {
  const names = new Set();
  for (const line of trace.split('\n')) {
    const match = /([^/\s]+\.a)\(/.exec(line);
    if (match) names.add(match[1]);
  }
  return [...names].sort();
}

// TEXT in lines of at most 78 characters, the ones after the first indented.
function wrapped(text) {
  const lines = [''];
  for (const word of text.split(' ')) {
    const last = lines[lines.length - 1];
    if (last.trim() !== '' && last.length + 1 + word.length > 78) lines.push(`  ${word}`);
    else lines[lines.length - 1] = last === '' ? word : `${last} ${word}`;
  }
  return lines.join('\n');
}

// The notice for a page whose link took these archives; throws when one of
// them is not in the table.
export function licenceNotice(archives) {
  const unnamed = archives.filter((archive) => !parts.some((part) => part.archives.includes(archive)));
  if (unnamed.length > 0) {
    throw new Error(`the page links ${unnamed.join(', ')}, whose licence web/licences.mjs does not name`);
  }
  const held = parts.filter((part) => part.archives.length === 0 ||
                                      part.archives.some((archive) => archives.includes(archive)));
  const lines = ['Quelmar, Copyright (c) 2026 The Quelmar authors, under the MIT licence.',
                 'This page also holds:'];
  for (const part of held) {
    const owners = part.copyright.length > 0 ? `, Copyright (c) ${part.copyright.join('; (c) ')}` : '';
    lines.push(wrapped(`- ${part.name}: ${part.what}${owners}; ${part.terms}.`));
  }
  lines.push('The MIT licence, of each part above that is under it:');
  return `<!--\n${lines.join('\n')}\n${mitText}\n-->\n`;
}
