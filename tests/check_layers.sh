#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fails when an #include goes against the layers. From the bottom: the
# console the rules talk to; the plain outputs any backend uses; the bytes of
# a VT terminal; the POSIX system. The creation rules stand on the console
# alone. The web page and the Windows console stand on the portable folders
# only (console, plain, and for the page vt): no POSIX call may reach them.
# The program entry is on top of everything.
#
#   tests/check_layers.sh [top]      default: the project's top folder
set -uo pipefail
top="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"

# folder: the project folders its files must not include from
declare -A forbidden=(
  [console]="creation plain vt posix windows app web"
  [plain]="creation vt posix windows app web"
  [vt]="creation posix windows app web"
  [posix]="creation windows app web"
  [creation]="plain vt posix windows app web"
  [web]="posix windows app"
  [windows]="vt posix app web"
)

status=0
for folder in "${!forbidden[@]}"; do
  [ -d "$top/$folder" ] || continue
  for below in ${forbidden[$folder]}; do
    # An include is a quoted path that starts with the folder's name.
    while IFS= read -r hit; do
      echo "layer check: $folder/ must not include $below/: ${hit#"$top/"}" >&2
      status=1
    done < <(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"$below/" "$top/$folder" \
               --include='*.h' --include='*.cpp' 2>/dev/null)
  done
done
[ "$status" = 0 ] && echo "layer check: every include goes down the layers"
exit "$status"
