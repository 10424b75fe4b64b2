#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The install and the packages, tried as a distribution's packager would:
#
# 1. A Release build of this checkout: `cmake --install` into a temporary
#    prefix puts the program, its manual page, the desktop entry, the
#    AppStream metainfo and the icon, and the doc folder in place (the web
#    page only when named); the manual page reads cleanly,
#    desktop-file-validate, appstreamcli (pedantic) and appstream-util find
#    nothing to say, the installed program runs, hardening-check finds
#    nothing missing. CMake's source package refuses, naming the tarball.
# 2. The release tarball (tools/release_tarball.sh) matches its SHA-256 file,
#    holds no group- or world-writable file, and builds by itself, with the
#    README's Release command and the web page, in two folders, one under
#    umask 002: the two binaries, the two pages, and the Debian packages
#    cpack makes of them (page included) with one SOURCE_DATE_EPOCH, are
#    byte-identical.
# 3. dpkg-buildpackage builds the Debian source package (its unit and render
#    tests run in the build, on as many jobs as asked, and none that reads
#    what else this machine has), and builds it again as a distribution
#    would: with a Debian revision (1.4-1, source format 3.0 (quilt), under
#    umask 002), as a binNMU (dch --bin-nmu), and with
#    DEB_BUILD_OPTIONS="nocheck parallel=1" (no test built; blhc reads the
#    serial log). reprotest builds it twice with every variation it can make
#    as root on its null runner (all but user_group, which needs sudo and a
#    second user) and finds the same bytes. QUELMAR_PIUPARTS=1 adds
#    piuparts on debhelper's package (install, purge, in a Debian 12 chroot
#    that debootstrap makes from the mirror apt uses: about a minute and the
#    network, so not in CI by default).
# 4. lintian --pedantic finds no error and no warning in cpack's package, in
#    debhelper's or in the source package (dpkg-source -b); the two binary
#    packages have versions and names of their own; each binary package
#    installs with dpkg, runs, and removes without a trace (that part needs
#    root), the binNMU's and the revision's too.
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
need appstream-util appstream-util
need dch devscripts
need blhc blhc
need reprotest reprotest
# reprotest's file-order and time variations.
need disorderfs disorderfs
need faketime faketime
# The web page in the tarball's folders.
need em++ emscripten
need dpkg:node-acorn node-acorn
need npm npm
# With terminfo entries and groff here, the package build must still leave
# out the checks that read them.
need dpkg:ncurses-term ncurses-term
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

# no_writable_modes WHAT LISTING: a `tar -tv` listing has no entry that
# the group or others may write.
no_writable_modes() {
  local writable
  writable=$(printf '%s\n' "$2" | awk '$1 ~ /^.....w|^........w/' | head -5)
  [ -z "$writable" ] || fail "$1 holds writable entries:
$writable"
}

# unpack FOLDER: the release tarball, as FOLDER (quelmar-VERSION/ inside
# FOLDER's parent).
unpack() {
  mkdir -p "$(dirname "$1")"
  tar -C "$(dirname "$1")" -xzf "$tarball"
}

# package_build NAME FOLDER ARGS...: dpkg-buildpackage ARGS in FOLDER, its
# log in $work/NAME.log; prints the tests' summary line (or "no tests").
package_build() {
  local name="$1" folder="$2" start=$SECONDS
  shift 2
  (cd "$folder" && dpkg-buildpackage -us -uc "$@") >"$work/$name.log" 2>&1 ||
    { tail -60 "$work/$name.log" >&2; fail "dpkg-buildpackage $* ($name)"; }
  built_in=$((SECONDS - start))
}

# host_checks_left_out LOG: no test of the package build read this
# machine's terminfo entries or its groff.
host_checks_left_out() {
  ! grep -qE 'key_sequences_match_terminfo|manual_page_reads_cleanly' "$1" ||
    fail "the package build ran a check that reads what else this machine has ($1)"
}

# Who the changelog entries of a distribution's builds below are from.
export DEBEMAIL="Quelmar CI <ci@example.org>"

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
metainfo="$prefix/share/metainfo/$app.metainfo.xml"
appstreamcli validate --no-net --pedantic "$metainfo" >"$work/appstream.out" 2>&1 ||
  { cat "$work/appstream.out" >&2; fail "appstreamcli validate"; }
# Pedantic: not even a hint, only the verdict.
[ "$(grep -cv '^✔ Validation was successful' "$work/appstream.out")" = 0 ] ||
  { cat "$work/appstream.out" >&2; fail "appstreamcli validate --pedantic has something to say"; }
echo "   appstreamcli validate --no-net --pedantic $app.metainfo.xml: $(tail -1 "$work/appstream.out")"
appstream-util validate --nonet "$metainfo" >"$work/appstream-util.out" 2>&1 ||
  { cat "$work/appstream-util.out" >&2; fail "appstream-util validate"; }
echo "   appstream-util validate --nonet $app.metainfo.xml: $(tail -1 "$work/appstream-util.out" | sed 's/.*: //')"
echo "   hardening-check of the installed program:"
check_hardening "$prefix/games/quelmar" "$dir"
# CMake's source package would copy whatever the folder holds: it refuses.
if cmake --build "$dir" --target package_source >"$work/package_source.log" 2>&1; then
  fail "cmake --build --target package_source made a source package"
fi
grep -q 'tools/release_tarball.sh' "$work/package_source.log" ||
  { cat "$work/package_source.log" >&2; fail "package_source fails without naming the release tarball"; }
! ls "$dir"/*Source* "$dir"/quelmar-*.tar.* >/dev/null 2>&1 || fail "package_source left a package"
echo "   cmake --build --target package_source: refused, naming tools/release_tarball.sh"

echo "== the release tarball, built by itself with its page in two folders, one under umask 002"
bash "$top/tools/release_tarball.sh" "$work/dist" >/dev/null
tarball="$work/dist/quelmar-$version.tar.gz"
(cd "$work/dist" && sha256sum -c --quiet "quelmar-$version.tar.gz.sha256") || fail "the tarball's SHA-256"
echo "   $(cat "$tarball.sha256")"
no_writable_modes "the tarball" "$(tar -tvzf "$tarball")"
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$top/debian/changelog" -STimestamp)
export SOURCE_DATE_EPOCH
folders=("$work/one/quelmar-$version" "$work/the/other/one/quelmar-$version")
masks=(002 022)
for i in 0 1; do
  folder="${folders[$i]}"
  (umask "${masks[$i]}" && unpack "$folder" && cd "$folder" &&
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQUELMAR_WEB_PAGE=build-web/quelmar.html &&
    cmake --build build -j "$jobs" && bash web/build.sh build-web && cd build && cpack) >"$work/folder.log" 2>&1 ||
    { tail -40 "$work/folder.log" >&2; fail "the tarball's build in $folder"; }
  ! grep -qaF "$folder" "$folder/build/quelmar" || fail "$folder/build/quelmar holds its source folder"
done
# same WHAT FILE: FILE of both folders is the same bytes.
same() {
  local one other
  one=$(sha256sum <"${folders[0]}/$2" | cut -d' ' -f1)
  other=$(sha256sum <"${folders[1]}/$2" | cut -d' ' -f1)
  printf '   %-12s %s  %s (umask %s)\n   %-12s %s  %s (umask %s)\n' "$1:" "$one" "${folders[0]#"$work/"}" \
    "${masks[0]}" "" "$other" "${folders[1]#"$work/"}" "${masks[1]}"
  [ "$one" = "$other" ] || fail "the two folders' $1 differ"
}
same quelmar build/quelmar
same "the page" build-web/quelmar.html
cpack_name=$(cd "${folders[0]}/build" && ls quelmar_*.deb)
[ "$(printf '%s\n' "$cpack_name" | wc -l)" = 1 ] || fail "cpack made more than one package: $cpack_name"
same ".deb" "build/$cpack_name"
dpkg-deb -c "${folders[0]}/build/$cpack_name" | grep -q ' ./usr/share/quelmar/web/quelmar.html$' ||
  fail "-DQUELMAR_WEB_PAGE did not put the page in cpack's package"
unset SOURCE_DATE_EPOCH

echo "== Debian package made by cpack"
rm -f "$dir"/quelmar_*.deb
(cd "$dir" && cpack -G DEB) >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log" >&2; fail "cpack"; }
cpack_deb="$dir/$cpack_name"
[ -f "$cpack_deb" ] || fail "no $cpack_deb"
[ "$(dpkg-deb -f "$cpack_deb" Section)" = games ] || fail "package section"
depends=$(dpkg-deb -f "$cpack_deb" Depends)
case "$depends" in *libc6*) ;; *) fail "no shared-library dependencies: '$depends'" ;; esac
echo "   $(basename "$cpack_deb"): Version $(dpkg-deb -f "$cpack_deb" Version), Section games, Depends: $depends"
lint "$cpack_deb"

echo "== Debian package made by dpkg-buildpackage"
source_folder="$work/debian/quelmar-$version"
unpack "$source_folder"
package_build debhelper "$source_folder" -b -j"$jobs"
log="$work/debhelper.log"
tests=$(grep -E '^[0-9]+% tests passed' "$log" || true)
[ -n "$tests" ] || fail "no tests ran in the package build"
grep -q 'Test #.*e2e\|e2e_tests' "$log" && fail "end-to-end tests ran in the package build"
host_checks_left_out "$log"
# parallel=N (from -jN) reaches the build and the tests.
grep -q "make -j$jobs " "$log" || fail "the package build did not build on $jobs jobs"
grep -q "ctest .*-j$jobs" "$log" || fail "the package build did not test on $jobs jobs"
echo "   dpkg-buildpackage -us -uc -b -j$jobs: $built_in s; $tests; make and ctest on $jobs jobs"
debhelper_deb="$(dirname "$source_folder")/quelmar_${version}_${arch}.deb"
[ -f "$debhelper_deb" ] || fail "no $debhelper_deb"
[ "$(basename "$debhelper_deb")" != "$(basename "$cpack_deb")" ] &&
  [ "$(dpkg-deb -f "$debhelper_deb" Version)" != "$(dpkg-deb -f "$cpack_deb" Version)" ] ||
  fail "cpack's and debhelper's packages share a name: $(basename "$cpack_deb")"
lint "$debhelper_deb"
echo "   hardening-check of its program:"
check_hardening "$source_folder/debian/quelmar/usr/games/quelmar" "$source_folder"
# The source package itself, as dpkg-source makes it of the tarball.
(cd "$(dirname "$source_folder")" && rm -rf "quelmar-$version" && tar -xzf "$tarball" &&
  dpkg-source -b "quelmar-$version") >"$work/dpkg-source.log" 2>&1 ||
  { cat "$work/dpkg-source.log" >&2; fail "dpkg-source -b"; }
lint "$(dirname "$source_folder")/quelmar_$version.dsc"

echo "== as a distribution builds it: a revision, a binNMU, nocheck, reprotest"
# A Debian revision: the tarball as the upstream one, format 3.0 (quilt),
# built whole (source and binary) under umask 002.
revision_folder="$work/revision/quelmar-$version"
unpack "$revision_folder"
cp "$tarball" "$work/revision/quelmar_$version.orig.tar.gz"
echo "3.0 (quilt)" >"$revision_folder/debian/source/format"
(cd "$revision_folder" && dch --newversion "$version-1" --distribution unstable "Packaged for a distribution.") \
  >/dev/null 2>&1 || fail "dch --newversion $version-1"
(umask 002 && package_build revision "$revision_folder" -j"$jobs")
revision_deb="$work/revision/quelmar_$version-1_$arch.deb"
[ -f "$revision_deb" ] || fail "no $revision_deb"
grep -q 'version_text_everywhere .*Passed' "$work/revision.log" || fail "the version test did not pass in $version-1"
echo "   $version-1 (3.0 (quilt), umask 002): $(grep -E '^[0-9]+% tests passed' "$work/revision.log")"

# A binNMU of the native package: a rebuild with only a changelog entry.
binnmu_folder="$work/binnmu/quelmar-$version"
unpack "$binnmu_folder"
(cd "$binnmu_folder" && dch --bin-nmu --preserve "Rebuilt.") >/dev/null 2>&1 || fail "dch --bin-nmu"
binnmu_version=$(dpkg-parsechangelog -l "$binnmu_folder/debian/changelog" -SVersion)
package_build binnmu "$binnmu_folder" -b -j"$jobs"
binnmu_deb="$work/binnmu/quelmar_${binnmu_version}_$arch.deb"
[ -f "$binnmu_deb" ] || fail "no $binnmu_deb"
grep -q 'version_text_everywhere .*Passed' "$work/binnmu.log" || fail "the version test did not pass in $binnmu_version"
echo "   $binnmu_version (dch --bin-nmu): $(grep -E '^[0-9]+% tests passed' "$work/binnmu.log")"

# nocheck, one job at a time: no test built, and a log whose lines blhc can
# read one command a line.
nocheck_folder="$work/nocheck/quelmar-$version"
unpack "$nocheck_folder"
DEB_BUILD_OPTIONS="nocheck parallel=1" package_build nocheck "$nocheck_folder" -b
log="$work/nocheck.log"
if grep -qE 'gtest|unit_tests|render_tests|tests passed' "$log" || [ -e "$nocheck_folder/obj-$(dpkg-architecture -qDEB_HOST_GNU_TYPE)/tests" ]; then
  fail "DEB_BUILD_OPTIONS=nocheck built or ran tests"
fi
grep -q 'make -j1 ' "$log" || fail "parallel=1 did not build on one job"
blhc --bindnow "$log" >"$work/blhc.out" 2>&1 || { head -20 "$work/blhc.out" >&2; fail "blhc"; }
compiles=$(grep -c -- ' -c .*\.cpp$' "$log" || true)
echo "   nocheck parallel=1: $built_in s, no test built; blhc --bindnow: nothing missing on $compiles compile lines and the link"

# reprotest: two builds (the nocheck profile), each with what it can vary.
reprotest_folder="$work/reprotest/quelmar-$version"
unpack "$reprotest_folder"
start=$SECONDS
(cd "$reprotest_folder" && reprotest --no-diffoscope --vary=-user_group --store-dir "$work/reprotest/out" \
  -c 'dpkg-buildpackage -us -uc -b -Pnocheck' . '../*.deb' -- null) >"$work/reprotest.log" 2>&1 ||
  { grep -v '^/usr/bin/c++' "$work/reprotest.log" | tail -40 >&2; fail "reprotest"; }
grep -q '^Reproduction successful' "$work/reprotest.log" || fail "reprotest did not say the builds were the same"
echo "   reprotest (null runner, every variation but user_group, -Pnocheck): $((SECONDS - start)) s, the same bytes:"
grep -E '^[0-9a-f]{64} ' "$work/reprotest.log" | sed 's|\./\.\./||; s/^/     /'
# Building no test changes nothing in what is shipped.
grep -q "^$(sha256sum <"$debhelper_deb" | cut -d' ' -f1)  \./\.\./$(basename "$debhelper_deb")\$" "$work/reprotest.log" ||
  fail "the nocheck package is not the same bytes as $(basename "$debhelper_deb") built with its tests"
echo "     (the same bytes as $(basename "$debhelper_deb") built with its tests)"

if [ -n "${QUELMAR_PIUPARTS:-}" ]; then
  need piuparts piuparts
  need debootstrap debootstrap
  install_needed "piuparts" || exit 1
  start=$SECONDS
  piuparts --distribution bookworm "$debhelper_deb" >"$work/piuparts.log" 2>&1 ||
    { tail -40 "$work/piuparts.log" >&2; fail "piuparts"; }
  echo "   piuparts $(basename "$debhelper_deb"): install and purge clean in a Debian 12 chroot ($((SECONDS - start)) s)"
fi

if [ "$(id -u)" != 0 ]; then
  echo "   the dpkg round trips need root: not run"
  exit 0
fi
if dpkg-query -W -f='${Status}' quelmar 2>/dev/null | grep -q "install ok installed"; then
  fail "a quelmar package is installed already; the round trip would remove it"
fi
for deb in "$cpack_deb" "$debhelper_deb" "$revision_deb" "$binnmu_deb"; do
  dpkg -i "$deb" >"$work/dpkg.log" 2>&1 </dev/null || { cat "$work/dpkg.log" >&2; fail "dpkg -i $deb"; }
  ok=1
  [ -x /usr/games/quelmar ] || { echo "no /usr/games/quelmar" >&2; ok=0; }
  /usr/games/quelmar --version | grep -qx "Quelmar v$version" || ok=0
  (piped_pass /usr/games/quelmar) || ok=0
  (cd "$top" && sh debian/tests/installed-program) >/dev/null || { echo "debian/tests/installed-program failed" >&2; ok=0; }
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
