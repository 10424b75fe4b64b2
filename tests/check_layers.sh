#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fails when an #include goes against the layers. The creation rules and the
# console know nothing of the terminal or the program entry, and neither the
# console nor the terminal knows the creation rules: each folder may only
# include from the folders below it (the terminal and the rules stand side
# by side on the console).
#
#   tests/check_layers.sh [top]      default: the project's top folder
set -uo pipefail
top="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"

# folder: the project folders its files must not include from
declare -A forbidden=(
  [console]="creation terminal app web"
  [creation]="terminal app web"
  [terminal]="creation app web"
  [web]="app"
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
