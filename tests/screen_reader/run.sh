#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A real screen reader reads one whole pass: Orca, on an X server of the
# test's own (Xvfb) and in a D-Bus session of its own with the accessibility
# bus, hears the page in Chromium and in Firefox ESR and `quelmar --lignes`
# in a VTE terminal (sakura); the keys are typed as a player types them, as
# X key events (xdotool). Orca's debug log holds every utterance
# ("SPEECH OUTPUT"); the test compares them with what the game said.
# Usage: bash tests/screen_reader/run.sh [BUILD_DIR [WEB_BUILD_DIR]]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
web_build="$(cd "${2:-$root/build-web}" && pwd)"
cd "$root"
source tools/packages.sh
need orca orca
need /usr/libexec/at-spi-bus-launcher at-spi2-core
need speech-dispatcher speech-dispatcher
need Xvfb xvfb
need xdotool xdotool
need dbus-run-session dbus
need pgrep procps
need sakura sakura
need firefox-esr firefox-esr
need chromium chromium
install_needed "The screen reader test" || exit 1

work="$(mktemp -d)"
xvfb_pid=""
# Orca's log of the last run stays in the build folder, for a failure to be
# read.
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  cp "$work/orca.log" "$build/screen_reader_orca.log" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A display of its own: Xvfb names the first free one.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
deadline=$((SECONDS + 20))
until [ -s "$work/display" ]; do
  if [ $SECONDS -gt $deadline ] || ! kill -0 "$xvfb_pid" 2>/dev/null; then
    cat "$work/xvfb.log" >&2
    echo "Xvfb did not start" >&2
    exit 1
  fi
  sleep 0.1
done
export DISPLAY=":$(head -1 "$work/display")"
# Everything the desktop keeps goes to the test's own folders: Orca's
# settings are its defaults.
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export QUELMAR_BUILD="$build" QUELMAR_WEB_BUILD="$web_build" QUELMAR_WORK="$work"
dbus-run-session -- bash "$root/tests/screen_reader/session.sh" 2>"$work/session.log" || {
  status=$?
  grep -v "^dbus-daemon\|^SpiRegistry" "$work/session.log" | tail -30 >&2 || true
  exit $status
}
