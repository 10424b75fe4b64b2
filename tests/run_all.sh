#!/usr/bin/env bash
# Builds everything and runs every test: the unit tests, the render tests
# through a terminal emulator and the end-to-end tests in tmux (CTest), then
# the sanitizer build with a whole piped session, then a bounded fuzzing run
# of each input parser, then the web page built with Emscripten and its
# browser tests in Chromium. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)

bash tests/check_layers.sh
cmake -S . -B build -DQUELMAR_WERROR=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300

bash tests/sanitize.sh build-asan
bash tests/fuzz/run.sh build-fuzz

bash web/build.sh build-web -DQUELMAR_WERROR=ON
node --test web/tests/
