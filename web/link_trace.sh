#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs the page's link (CMake's RULE_LAUNCH_LINK puts this before it) and
# keeps what the linker's --trace prints, every object and archive member it
# took, in FILE: the list of the parts whose licences the page names.
#
#   sh web/link_trace.sh FILE LINK-COMMAND...
set -eu
trace="$1"
shift
"$@" >"$trace"
