#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The test command. Installs what the tests need (with apt-get when run as
# root; otherwise it names the packages and stops), builds everything with
# warnings as errors, and runs every test: the layer and licence checks; with CTest the
# unit tests, the render tests through a terminal emulator and the
# end-to-end tests in tmux; the Windows cross-build with its unit tests
# under wine, its zip (the same bytes from two builds) and installer
# (installed, run and removed under wine) and its end-to-end tests in wine
# console windows; the
# sanitizer build with whole piped sessions; a bounded fuzzing run of each
# input parser; the web page built with Emscripten and its browser tests in
# Chromium; a screen reader (Orca) reading a pass of the page and of the
# terminal's line mode. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
source tools/packages.sh

need cmake cmake
need_cxx
need_builder
need ninja ninja-build
need pkg-config pkg-config
need /usr/include/gtest/gtest.h libgtest-dev
need /usr/include/vterm.h libvterm-dev
need tmux tmux
need dpkg:ncurses-term ncurses-term
need clang++ clang
need dpkg:libclang-rt-14-dev libclang-rt-14-dev
need /usr/include/ncurses.h libncurses-dev
need em++ emscripten
need dpkg:node-acorn node-acorn
need chromium chromium
need npm npm
need /usr/share/groff/current/font/devps/DESC groff
# The sources localedef makes the Latin-1 locale of the charset test from.
need dpkg:locales locales
# The Windows edition: cross-built with mingw-w64, its unit tests run under
# wine against GoogleTest built from its sources.
need x86_64-w64-mingw32-g++-posix g++-mingw-w64-x86-64-posix
need wine wine
need dpkg:wine64 wine64
need /usr/src/googletest/CMakeLists.txt googletest
# Its zip and installer, installed, run and removed under wine.
need zip zip
need unzip unzip
need makensis nsis
# The Windows edition end to end: a wine console window on a private X
# server, keys typed with xdotool, X key repeat turned off with xset.
need Xvfb xvfb
need xdotool xdotool
need xset x11-xserver-utils
install_needed "The tests" || exit 1

bash tests/check_layers.sh
bash tests/check_licence.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUELMAR_WERROR=ON -DQUELMAR_TESTS=ON \
  -DQUELMAR_BENCH=ON -DQUELMAR_TESTS_REQUIRED=ON -DQUELMAR_WINDOWS_BUILD="$PWD/build-windows"
cmake --build build -j "$jobs"
# The Windows end-to-end tests (label windows) wait for the cross build.
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300 -LE windows

# The Windows edition and every portable folder built for Windows, their
# unit tests run under wine.
bash windows/build.sh build-windows -DQUELMAR_TESTS=ON -DQUELMAR_TESTS_REQUIRED=ON \
  -DQUELMAR_BENCH=ON
ctest --test-dir build-windows --output-on-failure -j "$jobs" --timeout 300
bash windows/package.sh build-windows-package
# ... and end to end: the exes of the cross build in wine console windows.
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300 -L windows

bash tests/sanitize.sh build-asan
bash tests/fuzz/run.sh build-fuzz

bash web/build.sh build-web -DQUELMAR_WERROR=ON
node --test web/tests/
# Orca reads a pass in both browsers and in a terminal (about a minute).
bash tests/screen_reader/run.sh build build-web
