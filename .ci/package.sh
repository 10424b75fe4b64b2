#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The install and the packages, tried as a distribution's packager would:
#
# 1. A Release build of this checkout: `cmake --install` into a temporary
#    prefix puts the program, its manual page, the desktop entry, the
#    AppStream metainfo and the icon, the doc folder and (when web/build.sh
#    made it) the web page in place; the manual page reads cleanly,
#    desktop-file-validate and appstreamcli find nothing to say, the
#    installed program runs, hardening-check finds nothing missing.
# 2. The release tarball (tools/release_tarball.sh) matches its SHA-256 file
#    and builds by itself, with the README's Release command, in two folders:
#    the two binaries, and the Debian packages cpack makes of them with one
#    SOURCE_DATE_EPOCH, are byte-identical.
# 3. dpkg-buildpackage builds the Debian source package (its unit and render
#    tests run in the build).
# 4. lintian --pedantic finds no error and no warning in cpack's package, in
#    debhelper's or in the source package (dpkg-source -b); each binary
#    package installs with dpkg, runs, and removes without a trace (that part
#    needs root).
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
need git git
need lintian lintian
need hardening-check devscripts
need desktop-file-validate desktop-file-utils
need appstreamcli appstream
# The Debian source package's Build-Depends (debian/control).
need dpkg:debhelper debhelper
need /usr/include/gtest/gtest.h libgtest-dev
need /usr/include/vterm.h libvterm-dev
need pkg-config pkg-config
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
  grep -qF "Merci d'avoir utilisé Quelmar v$version" "$out" || fail "$1: no farewell after a piped pass"
}

# hardening-check BINARY OBJECT-FOLDER: every protection is there. The one
# exception is the control-flow marker where the C library's start files
# (crti.o) have none, as on Debian 12: the linker then drops it from any
# program, so every object file of the program itself must carry it.
check_hardening() {
  local binary="$1" objects="$2" report
  report=$(hardening-check "$binary" || true)
  printf '%s\n' "$report" | sed 's/^/   /'
  local missing
  missing=$(printf '%s\n' "$report" | grep ': no' | grep -v 'Control flow integrity' || true)
  [ -z "$missing" ] || fail "$binary lacks: $missing"
  if printf '%s\n' "$report" | grep -q 'Control flow integrity: no'; then
    local crti
    crti=$("${CXX:-c++}" -print-file-name=crti.o)
    if readelf -n "$crti" 2>/dev/null | grep -q 'x86 feature: IBT, SHSTK'; then
      fail "$binary has no control-flow protection, and $crti does"
    fi
    local unmarked=0 count=0 object
    while IFS= read -r object; do
      count=$((count + 1))
      readelf -n "$object" | grep -q 'x86 feature: IBT, SHSTK' || { echo "   unmarked: $object" >&2; unmarked=1; }
    done < <(find "$objects" -path '*/CMakeFiles/quelmar*.dir/*' -name '*.o')
    [ "$count" -gt 0 ] || fail "no object files of the program under $objects"
    [ "$unmarked" = 0 ] || fail "object files built without -fcf-protection"
    echo "   (control-flow marker: all $count object files of the program carry it;" \
      "the linker drops it because $crti has none)"
  fi
}

# lint PACKAGE: lintian's whole say, informational tags and overrides
# included; an error or a warning fails.
lint() {
  echo "   lintian --pedantic -I -E --show-overrides $(basename "$1"):"
  local rc=0
  lintian --pedantic -I -E --show-overrides --fail-on error,warning "$1" >"$work/lintian.out" 2>&1 || rc=$?
  { grep -v '^running with root privileges' "$work/lintian.out" || echo '(nothing)'; } | sed 's/^/     /'
  [ "$rc" = 0 ] || fail "lintian on $1"
}

echo "== Release build in $dir"
cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DQUELMAR_WERROR=ON >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log" >&2; fail "configure"; }
cmake --build "$dir" -j "$jobs" >"$work/build.log" 2>&1 ||
  { tail -40 "$work/build.log" >&2; fail "build"; }
version=$("$dir/quelmar" --version | sed -n 's/^Quelmar v\([0-9.]*\)$/\1/p')
[ -n "$version" ] || fail "$dir/quelmar --version names no version"
arch=$(dpkg --print-architecture)
echo "   Quelmar $version"

echo "== install into a temporary prefix"
prefix="$work/prefix"
cmake --install "$dir" --prefix "$prefix" --strip >/dev/null
app=org.example.quelmar
expected="./games/quelmar
./share/applications/$app.desktop
./share/doc/quelmar/NEWS.md
./share/doc/quelmar/changelog.gz
./share/doc/quelmar/copyright
./share/icons/hicolor/scalable/apps/$app.svg
./share/lintian/overrides/quelmar
./share/man/man6/quelmar.6.gz
./share/metainfo/$app.metainfo.xml"
if [ -f "$top/build-web/quelmar.html" ]; then
  expected="$expected
./share/quelmar/web/quelmar.html"
fi
installed=$(cd "$prefix" && find . -type f | LC_ALL=C sort)
[ "$installed" = "$(printf '%s\n' "$expected" | LC_ALL=C sort)" ] ||
  fail "the install put in place:
$installed
instead of:
$expected"
page="$prefix/share/man/man6/quelmar.6.gz"
zcat "$page" >"$work/quelmar.6"
groff -ww -z -man "$work/quelmar.6" 2>"$work/groff.err" || fail "groff failed on the page"
[ ! -s "$work/groff.err" ] || { cat "$work/groff.err" >&2; fail "groff warns on the page"; }
LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" >"$work/man.out" 2>"$work/man.err" </dev/null ||
  fail "man -l failed"
[ ! -s "$work/man.err" ] || { cat "$work/man.err" >&2; fail "man -l warns"; }
for heading in "QUELMAR(6)" NOM SYNOPSIS DESCRIPTION TOUCHES ENVIRONNEMENT "STATUT DE SORTIE"; do
  grep -qF "$heading" "$work/man.out" || fail "man -l shows no $heading"
done
"$prefix/games/quelmar" --version | grep -qx "Quelmar v$version" || fail "installed --version"
piped_pass "$prefix/games/quelmar"
said=$(desktop-file-validate "$prefix/share/applications/$app.desktop" 2>&1) ||
  fail "desktop-file-validate: $said"
[ -z "$said" ] || fail "desktop-file-validate: $said"
echo "   desktop-file-validate $app.desktop: nothing to say"
appstreamcli validate --no-net --strict "$prefix/share/metainfo/$app.metainfo.xml" >"$work/appstream.out" 2>&1 ||
  { cat "$work/appstream.out" >&2; fail "appstreamcli validate"; }
echo "   appstreamcli validate --no-net --strict $app.metainfo.xml: $(tail -1 "$work/appstream.out")"
echo "   hardening-check of the installed program:"
check_hardening "$prefix/games/quelmar" "$dir"

echo "== the release tarball, built by itself in two folders"
bash "$top/tools/release_tarball.sh" "$work/dist" >/dev/null
tarball="$work/dist/quelmar-$version.tar.gz"
(cd "$work/dist" && sha256sum -c --quiet "quelmar-$version.tar.gz.sha256") || fail "the tarball's SHA-256"
echo "   $(cat "$tarball.sha256")"
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$top/debian/changelog" -STimestamp)
export SOURCE_DATE_EPOCH
folders=("$work/one/quelmar-$version" "$work/the/other/one/quelmar-$version")
for folder in "${folders[@]}"; do
  mkdir -p "$(dirname "$folder")"
  tar -C "$(dirname "$folder")" -xzf "$tarball"
  (cd "$folder" && cmake -S . -B build -DCMAKE_BUILD_TYPE=Release && cmake --build build -j "$jobs" &&
    cd build && cpack -G DEB) >"$work/folder.log" 2>&1 || { tail -40 "$work/folder.log" >&2; fail "the tarball's build in $folder"; }
  ! grep -qaF "$folder" "$folder/build/quelmar" || fail "$folder/build/quelmar holds its source folder"
done
one=$(sha256sum <"${folders[0]}/build/quelmar" | cut -d' ' -f1)
other=$(sha256sum <"${folders[1]}/build/quelmar" | cut -d' ' -f1)
echo "   quelmar:  $one  ${folders[0]#"$work/"}"
echo "             $other  ${folders[1]#"$work/"}"
[ "$one" = "$other" ] || fail "the two folders' binaries differ"
deb_one=$(sha256sum <"${folders[0]}/build/quelmar_${version}_${arch}.deb" | cut -d' ' -f1)
deb_other=$(sha256sum <"${folders[1]}/build/quelmar_${version}_${arch}.deb" | cut -d' ' -f1)
echo "   .deb (SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH):  $deb_one"
echo "                                      $deb_other"
[ "$deb_one" = "$deb_other" ] || fail "the two folders' packages differ"
unset SOURCE_DATE_EPOCH

echo "== Debian package made by cpack"
rm -f "$dir"/quelmar_*.deb
(cd "$dir" && cpack -G DEB) >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log" >&2; fail "cpack"; }
cpack_deb="$dir/quelmar_${version}_${arch}.deb"
[ -f "$cpack_deb" ] || fail "no $cpack_deb"
[ "$(dpkg-deb -f "$cpack_deb" Section)" = games ] || fail "package section"
depends=$(dpkg-deb -f "$cpack_deb" Depends)
case "$depends" in *libc6*) ;; *) fail "no shared-library dependencies: '$depends'" ;; esac
echo "   $(basename "$cpack_deb"): Section games, Depends: $depends"
lint "$cpack_deb"

echo "== Debian package made by dpkg-buildpackage"
source_folder="$work/debian/quelmar-$version"
mkdir -p "$(dirname "$source_folder")"
tar -C "$(dirname "$source_folder")" -xzf "$tarball"
start=$SECONDS
(cd "$source_folder" && dpkg-buildpackage -us -uc -b -j"$jobs") >"$work/dpkg-buildpackage.log" 2>&1 ||
  { tail -60 "$work/dpkg-buildpackage.log" >&2; fail "dpkg-buildpackage"; }
tests=$(grep -E '^[0-9]+% tests passed' "$work/dpkg-buildpackage.log" || true)
[ -n "$tests" ] || fail "no tests ran in the package build"
grep -q 'Test #.*e2e\|e2e_tests' "$work/dpkg-buildpackage.log" && fail "end-to-end tests ran in the package build"
echo "   dpkg-buildpackage -us -uc -b: $((SECONDS - start)) s; $tests"
debhelper_deb="$(dirname "$source_folder")/quelmar_${version}_${arch}.deb"
[ -f "$debhelper_deb" ] || fail "no $debhelper_deb"
lint "$debhelper_deb"
echo "   hardening-check of its program:"
check_hardening "$source_folder/debian/quelmar/usr/games/quelmar" "$source_folder"
# The source package itself, as dpkg-source makes it of the tarball.
(cd "$(dirname "$source_folder")" && rm -rf "quelmar-$version" && tar -xzf "$tarball" &&
  dpkg-source -b "quelmar-$version") >"$work/dpkg-source.log" 2>&1 ||
  { cat "$work/dpkg-source.log" >&2; fail "dpkg-source -b"; }
lint "$(dirname "$source_folder")/quelmar_$version.dsc"

if [ "$(id -u)" != 0 ]; then
  echo "   the dpkg round trips need root: not run"
  exit 0
fi
if dpkg-query -W -f='${Status}' quelmar 2>/dev/null | grep -q "install ok installed"; then
  fail "a quelmar package is installed already; the round trip would remove it"
fi
for deb in "$cpack_deb" "$debhelper_deb"; do
  dpkg -i "$deb" >"$work/dpkg.log" 2>&1 </dev/null || { cat "$work/dpkg.log" >&2; fail "dpkg -i $deb"; }
  ok=1
  [ -x /usr/games/quelmar ] || { echo "no /usr/games/quelmar" >&2; ok=0; }
  /usr/games/quelmar --version | grep -qx "Quelmar v$version" || ok=0
  (piped_pass /usr/games/quelmar) || ok=0
  sh "$top/debian/tests/installed-program" >/dev/null || { echo "debian/tests/installed-program failed" >&2; ok=0; }
  man -w quelmar >/dev/null 2>&1 </dev/null || { echo "man does not find the page" >&2; ok=0; }
  files=$(dpkg -L quelmar | while read -r f; do [ -f "$f" ] && echo "$f"; done)
  dpkg -r quelmar >"$work/dpkg.log" 2>&1 </dev/null || { cat "$work/dpkg.log" >&2; fail "dpkg -r"; }
  [ "$ok" = 1 ] || fail "the installed package $deb does not run"
  for f in $files; do [ ! -e "$f" ] || fail "dpkg -r left $f"; done
  case "$(dpkg-query -W -f='${Status}' quelmar 2>/dev/null || true)" in
    *" installed" | *config-files) fail "dpkg still lists quelmar" ;;
  esac
  echo "   $(basename "$(dirname "$deb")")/$(basename "$deb"): dpkg -i, quelmar --version, a piped pass, man quelmar, debian/tests, dpkg -r: all clean"
done
