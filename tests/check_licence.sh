#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every source file of the project says its licence in one line near its
# top (after a #! line, the XML declaration or the HTML doctype). Each file
# is of a kind below: a kind that must say it (code, build files, scripts,
# markup, the manual page, the desktop files), or a kind that cannot or need
# not (the licence and the documents, data the tests read byte for byte,
# JSON, Debian's own control files). A file of no kind named here fails too,
# so that a new kind of source is not left unchecked. Names each file at
# fault.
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
    -o -path ./debian/tmp -prune -o -name '*.substvars' -prune -o -name '*.debhelper.log' -prune \
    -o -path ./debian/files -prune -o -path ./debian/debhelper-build-stamp -prune \
    -o -type f -print | sed 's|^\./||')
fi

# kind FILE: "source" (must name its licence), "exempt" or "unknown".
kind() {
  case "$1" in
    # Debian's list of the package's tests: settings, as its control file.
    debian/tests/control) echo exempt ;;
    *.c | *.cpp | *.h | *.js | *.mjs | *.sh | *.cmake | CMakeLists.txt | */CMakeLists.txt | \
      *.css | *.html | *.nsi | *.xml | *.svg | *.desktop | man/*.[1-9] | debian/rules | debian/tests/* | \
      .ci/run)
      echo source ;;
    # The licence itself, the documents, the changelogs.
    LICENSE | *.md | debian/changelog | debian/copyright | debian/docs) echo exempt ;;
    # Data read byte for byte: golden screens, fuzz seeds and dictionaries,
    # the table of key sequences.
    tests/e2e/fixtures/*.screen | tests/e2e/fixtures/*.txt | tests/e2e/fixtures/*.cases | \
      tests/fuzz/corpus/* | *.dict | *.tsv)
      echo exempt ;;
    # JSON has no comments; Debian's control files and git's list are
    # settings, not code.
    *.json | debian/control | debian/source/format | *.lintian-overrides | \
      .gitignore)
      echo exempt ;;
    *) echo unknown ;;
  esac
}

missing=()
unknown=()
checked=0
while IFS= read -r file; do
  [ -f "$file" ] || continue
  case "$(kind "$file")" in
    source) ;;
    exempt) continue ;;
    *)
      unknown+=("$file")
      continue
      ;;
  esac
  checked=$((checked + 1))
  head -n 3 "$file" | grep -q 'SPDX-License-Identifier: MIT' || missing+=("$file")
done <<<"$files"

status=0
if [ "${#missing[@]}" -gt 0 ]; then
  printf 'licence check: no "SPDX-License-Identifier: MIT" line at the top of %s\n' "${missing[@]}" >&2
  status=1
fi
if [ "${#unknown[@]}" -gt 0 ]; then
  printf 'licence check: %s is of a kind tests/check_licence.sh does not know: say whether it names its licence\n' \
    "${unknown[@]}" >&2
  status=1
fi
[ "$status" = 0 ] && echo "licence check: all $checked source files name their licence"
exit "$status"
