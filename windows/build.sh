#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Cross-builds the Windows console edition, quelmar.exe, from Debian with
# mingw-w64:
#
#   bash windows/build.sh [folder] [cmake arguments...]    default folder: build-windows
#
# Every portable folder (console, plain, vt, creation) is built for Windows
# too, so a POSIX call slipping into one fails here. Warnings are errors.
# With -DQUELMAR_TESTS=ON the unit tests are built as well; `ctest
# --test-dir folder` runs them under wine. Run as root it installs what is
# missing with apt-get, otherwise it names the packages and stops. Every exe
# made is checked to import system DLLs only: nothing of the compiler's has
# to stand beside it.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
folder="${1:-build-windows}"
[ "$#" -gt 0 ] && shift
jobs=$(nproc 2>/dev/null || echo 2)
source "$top/tools/packages.sh"

need cmake cmake
need_builder
need x86_64-w64-mingw32-g++-posix g++-mingw-w64-x86-64-posix
for arg in "$@"; do
  if [ "$arg" = -DQUELMAR_TESTS=ON ]; then
    need /usr/src/googletest/CMakeLists.txt googletest
    need wine wine
    need dpkg:wine64 wine64
  fi
done
install_needed "The Windows build" || exit 1

generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
cmake -S "$top" -B "$folder" "${generator[@]}" \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" -DQUELMAR_WERROR=ON "$@"
cmake --build "$folder" -j "$jobs"

# The DLLs every Windows has; anything else would have to ship beside the exe.
system_dlls='^(kernel32|user32|advapi32|shell32|msvcrt|ucrtbase|api-ms-win-.*)\.dll$'
status=0
while IFS= read -r exe; do
  while IFS= read -r dll; do
    if ! [[ "${dll,,}" =~ $system_dlls ]]; then
      echo "windows/build.sh: ${exe#"$folder/"} needs $dll beside it" >&2
      status=1
    fi
  done < <(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
done < <(find "$folder" -name '*.exe' -not -path '*/CMakeFiles/*' -not -path '*/wine/*')
[ "$status" = 0 ] || exit 1
echo "windows/build.sh: $folder/quelmar.exe ($(stat -c %s "$folder/quelmar.exe") bytes)"
