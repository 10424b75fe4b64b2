#!/bin/sh
# SPDX-License-Identifier: MIT
# The program's version in a Debian package version: the upstream part, with
# no epoch ("2:"), no Debian revision ("-1", "-1+b1") and no suffix Debian
# adds to it ("+b1" of a binNMU of a native package, "~bpo12+1", "+deb12u1").
# The program's own version is numbers and dots; anything else before the
# revision is an error, so a wrong changelog entry is not taken for a suffix.
#
#   sh tools/upstream_version.sh PACKAGE-VERSION
set -eu
full="${1:?usage: tools/upstream_version.sh PACKAGE-VERSION}"
upstream="${full#*:}"      # the epoch, if any, ends at the first colon
upstream="${upstream%-*}"  # the revision starts at the last hyphen
numbers=$(printf '%s\n' "$upstream" | sed -n 's/^\([0-9][0-9]*\(\.[0-9][0-9]*\)*\)\([+~].*\)\{0,1\}$/\1/p')
if [ -z "$numbers" ]; then
  echo "upstream_version: no program version in '$full'" >&2
  exit 1
fi
printf '%s\n' "$numbers"
