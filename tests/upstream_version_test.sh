#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# tools/upstream_version.sh on the package versions a distribution gives the
# program (the version test and the autopkgtest read the version through it).
#
#   tests/upstream_version_test.sh [top]      default: the project's top folder
set -uo pipefail
top="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"

# package version, the program's version ("error" when it names none)
cases=(
  "1.4 1.4"
  "1.4-1 1.4"
  "1.4+b1 1.4"
  "1.4-1+b1 1.4"
  "2:1.4-3+b2 1.4"
  "1:1.4 1.4"
  "1.4~cpack 1.4"
  "1.4+deb12u1 1.4"
  "1.4-1~bpo12+1 1.4"
  "10.20.3-0ubuntu1 10.20.3"
  "1.4a error"
  "1.4-1-2 error"
  "v1.4 error"
  ": error"
)

failed=0
for case in "${cases[@]}"; do
  read -r given expected <<<"$case"
  [ "$given" = : ] && given=""
  got=$(sh "$top/tools/upstream_version.sh" "$given" 2>/dev/null) || got=error
  if [ "$got" != "$expected" ]; then
    echo "upstream version of '$given': '$got', not '$expected'" >&2
    failed=$((failed + 1))
  fi
done
[ "$failed" = 0 ] || exit 1
echo "upstream version: all ${#cases[@]} package versions read right"
