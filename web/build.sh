#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the web page: build-web/quelmar.html, one self-contained file.
# Usage: bash web/build.sh [BUILD_DIR [CMAKE_OPTIONS...]]
#   BUILD_DIR defaults to build-web at the top; -DQUELMAR_WERROR=ON makes
#   warnings errors, as the test command does.
# Needs Debian's emscripten and node-acorn, and npm for xterm.js.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/build-web}"
shift || true

# Debian's em++ runs its tools with the node on PATH and needs the acorn
# parser from /usr/share/nodejs.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

# xterm.js and the test driver, exactly as the lock file pins them. npm
# must not fetch a browser: there is none in these packages, and install
# scripts are not run.
if [ ! -f "$root/web/node_modules/.package-lock.json" ] ||
   [ "$root/web/package-lock.json" -nt "$root/web/node_modules/.package-lock.json" ]; then
  (cd "$root/web" && npm ci --ignore-scripts --no-audit --no-fund)
fi

emcmake cmake -S "$root/web" -B "$out" "$@" >/dev/null
cmake --build "$out" -j "$(nproc 2>/dev/null || echo 2)"
