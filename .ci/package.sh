#!/usr/bin/env bash
# The install and the package round trip, on a Release build:
# `cmake --install` into a temporary prefix puts the program and its manual
# page in place, the page reads cleanly, the installed program runs; then
# the Debian package from `cpack -G DEB` installs with dpkg, runs, and
# removes without leaving anything behind (that part needs root).
#
#   .ci/package.sh [build-folder]       default: build-ci/package
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="${1:-$top/build-ci/package}"
jobs=$(nproc 2>/dev/null || echo 2)
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

source "$top/tools/packages.sh"
need cmake cmake
need_cxx
need_builder
need /usr/share/groff/current/font/devps/DESC groff
need man man-db
need dpkg-shlibdeps dpkg-dev
# CPack finds the shared libraries to depend on with file(1) and dpkg-shlibdeps.
need file file
install_needed "The install and package checks" || exit 1

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# A whole pass answered from a pipe: six attributes, the race, the
# adjustment, the sheet, then quit at the last menu.
piped_pass() {
  local out="$work/pass.out" rc=0
  printf '10\n10\n10\n10\n10\n10\n2\n1\n2\n1\n' | "$1" >"$out" 2>&1 || rc=$?
  [ "$rc" = 0 ] || fail "$1: a piped pass ended with status $rc"
  grep -qF "Merci d'avoir utilisé Quelmar v1.4" "$out" || fail "$1: no farewell after a piped pass"
}

echo "== Release build in $dir"
cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DQUELMAR_WERROR=ON >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log" >&2; fail "configure"; }
cmake --build "$dir" -j "$jobs" --target quelmar >"$work/build.log" 2>&1 ||
  { tail -40 "$work/build.log" >&2; fail "build"; }

echo "== install into a temporary prefix"
prefix="$work/prefix"
cmake --install "$dir" --prefix "$prefix" >/dev/null
[ -x "$prefix/bin/quelmar" ] || fail "no $prefix/bin/quelmar"
page="$prefix/share/man/man6/quelmar.6"
[ -f "$page" ] || fail "no $page"
unexpected=$(cd "$prefix" && find . -type f ! -path ./bin/quelmar ! -path ./share/man/man6/quelmar.6)
[ -z "$unexpected" ] || fail "the install put more in place: $unexpected"
groff -ww -z -man "$page" 2>"$work/groff.err" || fail "groff failed on the page"
[ ! -s "$work/groff.err" ] || { cat "$work/groff.err" >&2; fail "groff warns on the page"; }
LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" >"$work/man.out" 2>"$work/man.err" </dev/null ||
  fail "man -l failed"
[ ! -s "$work/man.err" ] || { cat "$work/man.err" >&2; fail "man -l warns"; }
for heading in "QUELMAR(6)" NOM SYNOPSIS DESCRIPTION TOUCHES ENVIRONNEMENT "STATUT DE SORTIE"; do
  grep -qF "$heading" "$work/man.out" || fail "man -l shows no $heading"
done
"$prefix/bin/quelmar" --version | grep -qx "Quelmar v1.4" || fail "installed --version"
piped_pass "$prefix/bin/quelmar"
echo "   $prefix: bin/quelmar and share/man/man6/quelmar.6; the page reads cleanly"

echo "== Debian package"
(cd "$dir" && cpack -G DEB) >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log" >&2; fail "cpack"; }
deb=$(ls "$dir"/quelmar_*.deb)
[ "$(dpkg-deb -f "$deb" Package)" = quelmar ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "package section"
depends=$(dpkg-deb -f "$deb" Depends)
case "$depends" in *libc6*) ;; *) fail "no shared-library dependencies: '$depends'" ;; esac
echo "   $(basename "$deb"): Section games, Depends: $depends"

if [ "$(id -u)" != 0 ]; then
  echo "   the dpkg round trip needs root: not run"
  exit 0
fi
if dpkg-query -W -f='${Status}' quelmar 2>/dev/null | grep -q "install ok installed"; then
  fail "a quelmar package is installed already; the round trip would remove it"
fi
dpkg -i "$deb" >"$work/dpkg.log" 2>&1 </dev/null || { cat "$work/dpkg.log" >&2; fail "dpkg -i"; }
installed=$(command -v quelmar || true)
[ "$installed" = /usr/bin/quelmar ] || { dpkg -r quelmar >/dev/null 2>&1; fail "quelmar on PATH is '$installed'"; }
ok=1
quelmar --version | grep -qx "Quelmar v1.4" || ok=0
(piped_pass quelmar) || ok=0
man -w quelmar >/dev/null 2>&1 </dev/null || { echo "man does not find the page" >&2; ok=0; }
files=$(dpkg -L quelmar | while read -r f; do [ -f "$f" ] && echo "$f"; done)
dpkg -r quelmar >"$work/dpkg.log" 2>&1 </dev/null || { cat "$work/dpkg.log" >&2; fail "dpkg -r"; }
[ "$ok" = 1 ] || fail "the installed package does not run"
for f in $files; do [ ! -e "$f" ] || fail "dpkg -r left $f"; done
case "$(dpkg-query -W -f='${Status}' quelmar 2>/dev/null || true)" in
  *" installed" | *config-files) fail "dpkg still lists quelmar" ;;
esac
echo "   dpkg -i, quelmar --version, a piped pass, man quelmar, dpkg -r: all clean"
