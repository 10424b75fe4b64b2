#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every source file of the project says its licence in one line near its
# top (after a #! line or the HTML doctype): C++, JavaScript, shell, CMake,
# CSS, HTML, the manual page and debian/rules. Names each file that does not.
#
#   tests/check_licence.sh [top]      default: the project's top folder
set -uo pipefail
top="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
cd "$top" || exit 1

# The project's own files: what git tracks, or in a tree without git (a
# release tarball) every file outside the build folders and npm's.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  files=$(git ls-files)
else
  files=$(find . -path ./.git -prune -o -path './build*' -prune -o -path '*/node_modules' -prune \
    -o -path './obj-*' -prune -o -path ./debian/quelmar -prune -o -path ./debian/.debhelper -prune \
    -o -type f -print | sed 's|^\./||')
fi

missing=()
checked=0
while IFS= read -r file; do
  [ -f "$file" ] || continue
  case "$file" in
    *.cpp | *.h | *.js | *.mjs | *.sh | *.cmake | */CMakeLists.txt | CMakeLists.txt | *.css | *.html | *.nsi | \
      man/*.[1-9] | debian/rules | .ci/run) ;;
    *) continue ;;
  esac
  checked=$((checked + 1))
  head -n 3 "$file" | grep -q 'SPDX-License-Identifier: MIT' || missing+=("$file")
done <<<"$files"

if [ "${#missing[@]}" -gt 0 ]; then
  printf 'licence check: no "SPDX-License-Identifier: MIT" line at the top of %s\n' "${missing[@]}" >&2
  exit 1
fi
echo "licence check: all $checked source files name their licence"
