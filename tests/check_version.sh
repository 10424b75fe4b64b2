#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The version text lives in the program (creation/program_flow.h); the
# manual page, the web page and its npm package, the changelogs and the
# AppStream metainfo are texts that cannot read it, so this fails when one of
# them names another version (the changelogs' and the metainfo's newest entry).
# The Debian changelog's entry may carry a revision, an epoch or a binNMU's
# suffix (tools/upstream_version.sh): its upstream part is the version.
#
#   tests/check_version.sh [top]      default: the project's top folder
set -uo pipefail
top="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"

version=$(sed -n 's/.*kVersionText = "Quelmar v\([0-9.]*\)".*/\1/p' "$top/creation/program_flow.h")
if [ -z "$version" ]; then
  echo "version check: no version text in creation/program_flow.h" >&2
  exit 1
fi

status=0
# file: a fixed string that must be in it
expect() {
  if ! grep -qF -- "$2" "$top/$1"; then
    echo "version check: $1 does not hold '$2' (the program is Quelmar v$version)" >&2
    status=1
  fi
}
expect man/quelmar.6 ".TH QUELMAR 6 "
expect man/quelmar.6 "\"Quelmar $version\" \"Jeux\""
expect man/quelmar.6 "Quelmar v$version"
expect web/page/page.html "<title>Quelmar v$version</title>"
expect web/package.json "\"version\": \"$version.0\""
# newest FILE REGEX TEXT: the first line of FILE that matches REGEX holds TEXT.
newest() {
  local first
  first=$(grep -m1 -E -- "$2" "$top/$1" || true)
  if [[ "$first" != *"$3"* ]]; then
    echo "version check: the newest entry of $1 is '$first', not Quelmar $version" >&2
    status=1
  fi
}
newest NEWS.md '^## ' "## Quelmar $version "
package_version=$(sed -n '1s/^quelmar (\([^)]*\)).*/\1/p' "$top/debian/changelog")
upstream=$(sh "$top/tools/upstream_version.sh" "$package_version") ||
  { echo "version check: in the newest entry of debian/changelog" >&2; status=1; }
if [ -n "$upstream" ] && [ "$upstream" != "$version" ]; then
  echo "version check: the newest entry of debian/changelog is quelmar ($package_version), not Quelmar $version" >&2
  status=1
fi
newest desktop/org.example.quelmar.metainfo.xml '<release ' "<release version=\"$version\""
# No other version may stand beside the right one.
others=$(grep -ohE 'Quelmar v?[0-9]+\.[0-9]+' "$top/man/quelmar.6" "$top/web/page/page.html" |
         grep -vE "Quelmar v?$version\$" | sort -u)
if [ -n "$others" ]; then
  echo "version check: other versions named: $others" >&2
  status=1
fi
[ "$status" = 0 ] && echo "version check: every text names Quelmar v$version"
exit "$status"
