#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows edition as shipped, made and checked on Debian:
#
#   bash windows/package.sh [folder]        default folder: build-windows-package
#
# makes in the folder
#   quelmar-VERSION-windows-x86_64.zip   quelmar.exe (stripped Release), the
#                                         manual as French text (quelmar.txt,
#                                         from man/quelmar.6), LICENSE.txt,
#                                         NEWS.txt: UTF-8 with CRLF line ends,
#                                         for Notepad
#   quelmar-VERSION-windows-x86_64-setup.exe   the NSIS installer: a
#                                         Start-menu entry and an uninstaller
# and checks them: the exe built twice, in two folders, gives the same zip to
# the byte (entries sorted, their times the commit's); the installer, run
# silently under wine, puts every file and the Start-menu entry in place,
# the installed program runs a whole pass, and the uninstaller, run
# silently, takes everything away again.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
out="$(mkdir -p "${1:-build-windows-package}" && cd "${1:-build-windows-package}" && pwd)"
source "$top/tools/packages.sh"
need zip zip
need unzip unzip
need makensis nsis
need /usr/share/groff/current/font/devutf8/DESC groff
need wine wine
need dpkg:wine64 wine64
install_needed "The Windows package" || exit 1

# The time every file of the zip carries: the commit's (or SOURCE_DATE_EPOCH).
epoch="${SOURCE_DATE_EPOCH:-$(git -C "$top" log -1 --format=%ct 2>/dev/null || date +%s)}"
prefix="$out/wine"
wine_run() { bash "$top/tools/wine_run.sh" "$prefix" "$@"; }

# build FOLDER: a Release quelmar.exe in FOLDER, stripped by its link.
build() {
  bash "$top/windows/build.sh" "$1" -DCMAKE_BUILD_TYPE=Release >"$1.log" 2>&1 ||
    { tail -30 "$1.log" >&2; return 1; }
}

# A text file for Windows: UTF-8 with its mark, CRLF line ends.
windows_text() { printf '\xef\xbb\xbf'; sed 's/\r*$/\r/'; }

# zip_of EXE ZIP: the zip of the exe and the texts.
zip_of() {
  local exe="$1" zip="$2" files="$out/files"
  rm -rf "$files" "$zip"
  mkdir -p "$files"
  cp "$exe" "$files/quelmar.exe"
  groff -man -Tutf8 -P-cbou -rHY=0 "$top/man/quelmar.6" | windows_text >"$files/quelmar.txt"
  windows_text <"$top/LICENSE" >"$files/LICENSE.txt"
  windows_text <"$top/NEWS.md" >"$files/NEWS.txt"
  touch -d "@$epoch" "$files"/*
  # Names sorted, no extra fields (owner, times beyond the DOS one), the
  # DOS time read in UTC.
  (cd "$files" && LC_ALL=C TZ=UTC zip -q -X -D -9 "$zip" $(LC_ALL=C ls))
}

echo "== the Windows package: two builds of quelmar.exe"
build "$out/build-a"
build "$out/build-b"
version="$(wine_run "$out/build-a/quelmar.exe" --version | tr -d '\r')"
version="${version#Quelmar v}"
[[ "$version" =~ ^[0-9]+(\.[0-9]+)*$ ]] || { echo "no version from quelmar.exe: $version" >&2; exit 1; }
name="quelmar-$version-windows-x86_64"

zip_of "$out/build-b/quelmar.exe" "$out/$name-b.zip"
zip_of "$out/build-a/quelmar.exe" "$out/$name.zip"
if ! cmp -s "$out/$name.zip" "$out/$name-b.zip"; then
  echo "the zip differs between two builds of the same commit" >&2
  cmp "$out/build-a/quelmar.exe" "$out/build-b/quelmar.exe" >&2 || true
  exit 1
fi
rm "$out/$name-b.zip"
echo "$name.zip: $(stat -c %s "$out/$name.zip") bytes, the same from two builds"
unzip -Z1 "$out/$name.zip" | tr '\n' ' '
echo

echo "== the installer"
setup="$out/$name-setup.exe"
makensis -V2 -DVERSION="$version" -DFILES="$out/files" -DOUTFILE="$setup" \
  "$top/windows/installer/quelmar.nsi"
echo "$name-setup.exe: $(stat -c %s "$setup") bytes"

# A step's wait, ended by its deadline.
wait_for() {
  local what="$1" deadline=$((SECONDS + 60))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || { echo "never: $what" >&2; return 1; }
    sleep 0.2
  done
}

drive_c="$prefix/drive_c"
installed="$drive_c/Program Files/Quelmar"
menu="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Quelmar"
wine_run "$setup" /S
for f in quelmar.exe quelmar.txt LICENSE.txt NEWS.txt desinstaller.exe; do
  [ -f "$installed/$f" ] || { echo "not installed: $f" >&2; exit 1; }
done
for f in Quelmar.lnk "Manuel de Quelmar.lnk"; do
  [ -f "$menu/$f" ] || { echo "no Start-menu entry: $f" >&2; exit 1; }
done
cmp "$installed/quelmar.exe" "$out/files/quelmar.exe"

# The installed program: a whole pass from a file, the same record as the
# exe built here gives.
answers="$out/answers.txt"
printf '10\n10\n10\n10\n10\n10\n1\n1\n2\n1\n' >"$answers"
wine_run "C:\\Program Files\\Quelmar\\quelmar.exe" <"$answers" >"$out/installed-pass.txt"
grep -q "Merci d'avoir utilisé Quelmar v$version" "$out/installed-pass.txt" ||
  { echo "the installed program did not reach the farewell" >&2; exit 1; }

# The uninstaller copies itself away and returns at once: what it removes
# is waited for.
wine_run "C:\\Program Files\\Quelmar\\desinstaller.exe" /S
wait_for "the program folder removed" test ! -e "$installed"
wait_for "the Start-menu entries removed" test ! -e "$menu"
echo "installed, run and removed silently under wine"
