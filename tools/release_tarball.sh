#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The release tarball: quelmar-VERSION.tar.gz, the committed tree under one
# top folder quelmar-VERSION/, and beside it quelmar-VERSION.tar.gz.sha256
# (`sha256sum -c` reads it). VERSION is the program's own version text. The
# same commit gives the same bytes: every file is dated at the commit, its
# mode is 0644 or 0755 (git's own default would leave it group-writable, and
# tar.umask=user the builder's umask), and gzip -n keeps no name or time.
#
#   tools/release_tarball.sh [out-folder [commit]]   default: the top folder, HEAD
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-$top}"
commit="${2:-HEAD}"
mkdir -p "$out"

version=$(git -C "$top" show "$commit:creation/program_flow.h" |
  sed -n 's/.*kVersionText = "Quelmar v\([0-9.]*\)".*/\1/p')
[ -n "$version" ] || { echo "no version text in creation/program_flow.h at $commit" >&2; exit 1; }
if [ "$commit" = HEAD ] && [ -n "$(git -C "$top" status --porcelain --untracked-files=no)" ]; then
  echo "note: changes not committed are not in the tarball" >&2
fi

name="quelmar-$version"
git -C "$top" -c tar.umask=0022 archive --format=tar --prefix="$name/" "$commit" | gzip -9n >"$out/$name.tar.gz"
(cd "$out" && sha256sum "$name.tar.gz" >"$name.tar.gz.sha256")
echo "$out/$name.tar.gz"
