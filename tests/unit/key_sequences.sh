#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Remakes key_sequences.tsv, the keys the decoder must know, from the
# terminfo entries of the terminals players use (Debian's ncurses-base and
# ncurses-term).
#
#   tests/unit/key_sequences.sh > tests/unit/key_sequences.tsv
#
# One row of the output per terminal, key and sequence:
#   terminal <TAB> key <TAB> sequence in terminfo notation <TAB> where it comes from
#
# A terminal is one line of `terminals` below: the name shown and its
# terminfo entry. The keys are those the line editor has a use for.
set -euo pipefail
export LC_ALL=C

# name shown, terminfo entry
terminals=(
  "xterm xterm"
  "VTE vte-256color"
  "Konsole konsole"
  "rxvt-unicode rxvt-unicode"
  "st st-256color"
  "kitty kitty"
  "alacritty alacritty"
  "foot foot+base"
  "PuTTY putty"
  "linux linux"
  "screen screen"
  "tmux tmux-256color"
  "nsterm nsterm"
)

# terminfo capability, key name
keys=(
  "kich1 Ins"  "kdch1 Del"  "khome Home"  "kend End"
  "kcuu1 Up"   "kcud1 Down" "kcub1 Left"  "kcuf1 Right"
  "kUP5 Ctrl+Up" "kDN5 Ctrl+Down" "kLFT5 Ctrl+Left" "kRIT5 Ctrl+Right"
  "kHOM5 Ctrl+Home" "kEND5 Ctrl+End"
  "kIC Shift+Ins" "kDC Shift+Del"
  "kpp PgUp"   "knp PgDn"
  "kf1 F1" "kf2 F2" "kf3 F3" "kf4 F4" "kf5 F5" "kf6 F6"
  "kf7 F7" "kf8 F8" "kf9 F9" "kf10 F10" "kf11 F11" "kf12 F12"
)

# Sequences a terminal sends that its entry does not hold, each with where
# it comes from. st: the entry describes the keypad mode that full-screen
# programs switch on, and the program leaves the keypad as the terminal
# starts; these are st's own key table (config.def.h) with the keypad mode
# off. kitty: keys with no legacy sequence, which it sends in its keyboard
# protocol's CSI u form (the functional key definitions) even when no
# program asked for that protocol.
extras=(
  "st|Ins|\\E[4h|st keypad mode off"
  "st|Shift+Ins|\\E[4l|st keypad mode off"
  "st|Del|\\E[P|st keypad mode off"
  "st|Ctrl+End|\\E[J|st keypad mode off"
  "st|Home|\\E[H|st keypad mode off"
  "kitty|Ctrl+Break|\\E[57362;5u|kitty keyboard protocol, functional key PAUSE"
  "kitty|Ctrl+PrtSc|\\E[57361;5u|kitty keyboard protocol, functional key PRINT_SCREEN"
)

# Without the entries there is nothing to compare: say which, and exit
# with 77, which CTest takes for a skipped test.
missing=()
for row in "${terminals[@]}"; do
  read -r name entry <<<"$row"
  infocmp "$entry" >/dev/null 2>&1 || missing+=("$entry")
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "no terminfo entry for ${missing[*]}: Debian's ncurses-term holds them; not compared" >&2
  exit 77
fi

printf '# Made by key_sequences.sh from the terminfo entries; do not edit by hand.\n'
printf '# terminal\tkey\tsequence\twhere\n'
for row in "${terminals[@]}"; do
  read -r name entry <<<"$row"
  caps="$(infocmp -1 -x "$entry")"
  for pair in "${keys[@]}"; do
    read -r cap key <<<"$pair"
    # infocmp -1 prints one capability a line: TAB name=value,
    value="$(printf '%s\n' "$caps" | sed -n "s/^[[:space:]]*$cap=\\(.*\\),\$/\\1/p")"
    [ -n "$value" ] || continue
    printf '%s\t%s\t%s\t%s %s\n' "$name" "$key" "$value" "$entry" "$cap"
    # The entry gives the cursor keys of the application cursor mode (ESC O);
    # the program leaves that mode off, where the same keys send ESC [.
    case "$cap" in
      kcuu1|kcud1|kcub1|kcuf1|khome|kend)
        if [[ "$value" == '\EO'? ]]; then
          printf '%s\t%s\t%s\t%s %s, cursor mode off\n' "$name" "$key" "\\E[${value:3}" "$entry" "$cap"
        fi
        ;;
    esac
  done
done
for row in "${extras[@]}"; do
  IFS='|' read -r name key value where <<<"$row"
  printf '%s\t%s\t%s\t%s\n' "$name" "$key" "$value" "$where"
done
