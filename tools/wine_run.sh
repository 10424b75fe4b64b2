#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a Windows program under wine in a private prefix, as the tests do:
#
#   tools/wine_run.sh PREFIX program.exe [arguments...]
#
# The prefix is made on first use (under a lock, so parallel tests wait for
# one another rather than racing) and warmed with `wine cmd /c exit`: the
# first start in a new prefix is slow. A crash must end the program rather
# than open winedbg's dialog and wait for a click that never comes, so the
# prefix turns the dialog off. Gecko and Mono are not needed and not asked
# for. The program's exit status is wine's: above 255 it wraps, and a crash
# reads as 5.
set -euo pipefail
# wine takes an absolute prefix only.
prefix="$(realpath -m "$1")"
shift
export WINEPREFIX="$prefix" WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="mscoree,mshtml="
wine=wine
command -v wine64 >/dev/null 2>&1 && wine=wine64

if [ ! -e "$prefix/.quelmar-ready" ]; then
  mkdir -p "$(dirname "$prefix")"
  exec 9>"$prefix.lock"
  flock 9
  if [ ! -e "$prefix/.quelmar-ready" ]; then
    "$wine" cmd /c exit </dev/null >/dev/null 2>&1 || true
    "$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
      </dev/null >/dev/null 2>&1
    "$wine" cmd /c exit </dev/null >/dev/null 2>&1
    touch "$prefix/.quelmar-ready"
  fi
  exec 9>&-
fi
exec "$wine" "$@"
