#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Inside the test's D-Bus session (tests/screen_reader/run.sh): the
# accessibility bus, Orca with its debug log, then the passes. Orca is ended
# by its own process id.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$QUELMAR_WORK"
export QUELMAR_ORCA_LOG="$work/orca.log"

# Orca refuses to start beside another Orca of the same user, and ending
# that one would end a player's screen reader: one still there after a few
# seconds (an Orca of an earlier run takes a moment to go) is left alone,
# and the test says so and stops.
deadline=$((SECONDS + 10))
while pgrep -u "$(id -u)" -x orca >/dev/null; do
  if [ $SECONDS -gt $deadline ]; then
    echo "screen reader test: another Orca runs for this user; it is left alone and the test cannot run" >&2
    exit 1
  fi
  sleep 0.2
done

# Orca's own settings but its keyboard layout: the laptop one, whose
# modifier is Caps Lock, so that Insert reaches the game as the player's
# insert key (the desktop layout keeps Insert for Orca).
mkdir -p "$work/orca"
cat >"$work/orca/user-settings.conf" <<'SETTINGS'
{
  "general": {"keyboardLayout": 2, "orcaModifierKeys": ["Caps_Lock", "Shift_Lock"]},
  "profiles": {"default": {"profile": ["Default", "default"], "keyboardLayout": 2,
                           "orcaModifierKeys": ["Caps_Lock", "Shift_Lock"]}},
  "pronunciations": {},
  "keybindings": {}
}
SETTINGS

/usr/libexec/at-spi-bus-launcher --launch-immediately &
bus_pid=$!
orca_pid=""
# Orca ends with the terminal script gives it; the test waits for it to
# have gone.
cleanup() {
  if [ -n "$orca_pid" ]; then
    local orca
    orca="$(pgrep -P "$orca_pid" -x orca || true)"
    kill "$orca_pid" 2>/dev/null || true
    local deadline=$((SECONDS + 10))
    while [ -n "$orca" ] && kill -0 "$orca" 2>/dev/null && [ $SECONDS -le $deadline ]; do
      sleep 0.1
    done
  fi
  kill "$bus_pid" 2>/dev/null || true
}
trap cleanup EXIT

# Orca writes its debug log through a buffer it never flushes, but to a
# terminal line by line: it gets one (script's), which writes the log as it
# comes.
script -qfec "orca --debug-file=/dev/tty --user-prefs='$work/orca'" "$QUELMAR_ORCA_LOG" \
  </dev/null >"$work/orca.out" 2>&1 &
orca_pid=$!
# Orca is ready once it has said so.
deadline=$((SECONDS + 30))
until grep -q "SPEECH OUTPUT: 'Screen reader on" "$QUELMAR_ORCA_LOG" 2>/dev/null; do
  if [ $SECONDS -gt $deadline ] || ! kill -0 "$orca_pid" 2>/dev/null; then
    cat "$work/orca.out" >&2
    echo "Orca did not start" >&2
    exit 1
  fi
  sleep 0.2
done
node --test --test-concurrency=1 "$here/"
