#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the program alone in build/ and starts it, with the arguments given:
#
#   bash run.sh                  play in the terminal
#   bash run.sh < answers        answer the questions from a file
#
# On a machine that lacks CMake, a C++ compiler or make, installs them with
# apt-get when run as root, or says which packages to install.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$top/tools/packages.sh"

need cmake cmake
need_cxx
need_builder
install_needed "Building Quelmar" || exit 1

# The build's messages would be in the way of the game: they go to a log,
# shown only when something fails. Standard input stays the game's.
log="$top/build/build.log"
mkdir -p "$top/build"
if ! { cmake -S "$top" -B "$top/build" &&
  cmake --build "$top/build" --target quelmar -j "$(nproc 2>/dev/null || echo 2)"; } \
  </dev/null >"$log" 2>&1; then
  tail -40 "$log" >&2
  echo "the build failed; the whole log is in $log" >&2
  exit 1
fi
exec "$top/build/quelmar" "$@"
