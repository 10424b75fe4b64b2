#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the unit tests and the program with AddressSanitizer and
# UndefinedBehaviorSanitizer in a build folder of their own, runs the unit
# tests, then runs whole sessions of the program with its answers piped in
# and its output to a file. Any sanitizer report, failed test or unexpected
# exit status fails the script. Last, a fault sent to the program must still
# get the sanitizer's report.
#
#   tests/sanitize.sh [build-folder]     default: build-asan/ at the top
#   CXX=g++ tests/sanitize.sh            a given compiler (default: clang++ if
#                                        it can build the program, else g++)
set -uo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
top="$(cd "$here/.." && pwd)"
out="${1:-$top/build-asan}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
start=$SECONDS

source "$top/tools/packages.sh"
# The compiler: $CXX, or the first of clang++ and g++ that builds and links
# C++20 under the sanitizers (clang++ needs its runtimes for that).
probe_compiler() {
  printf '#include <string>\nint main() { return static_cast<int>(std::string("x").size()) - 1; }\n' |
    "$1" -std=c++20 -x c++ -fsanitize=address,undefined -o "$out/.probe" - >/dev/null 2>&1
}
need cmake cmake
need /usr/include/gtest/gtest.h libgtest-dev
cxx="${CXX:-}"
if [ -z "$cxx" ]; then
  for candidate in clang++ g++; do
    if command -v "$candidate" >/dev/null 2>&1 && probe_compiler "$candidate"; then
      cxx="$candidate"
      break
    fi
  done
fi
if [ -z "$cxx" ]; then
  cxx=g++
  need g++ g++
fi
need_builder
install_needed "The sanitizer run" || exit 1

sanitize="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

echo "== configuring $out with $cxx"
# A folder configured with another compiler: CMake would start its cache
# again and drop the options given here, so it starts from nothing instead.
cached=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$out/CMakeCache.txt" 2>/dev/null)
if [ -n "$cached" ] && [ "$cached" != "$cxx" ] && [ "$cached" != "$(command -v "$cxx")" ]; then
  rm -rf "$out/CMakeCache.txt" "$out/CMakeFiles"
fi
generator=()
if [ ! -f "$out/CMakeCache.txt" ] && command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
cmake -S "$top" -B "$out" "${generator[@]}" -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$sanitize" -DQUELMAR_WERROR=ON -DQUELMAR_TESTS=ON \
  -DCMAKE_EXE_LINKER_FLAGS="$sanitize" >"$out/configure.log" 2>&1 ||
  { cat "$out/configure.log" >&2; echo "configure failed" >&2; exit 1; }

echo "== building the unit tests and the program"
jobs=$(nproc 2>/dev/null || echo 2)
cmake --build "$out" -j "$jobs" --target unit_tests quelmar >"$out/build.log" 2>&1 ||
  { tail -60 "$out/build.log" >&2; echo "build failed" >&2; exit 1; }
echo "   configured and built in $((SECONDS - start)) s"

status=0
# A sanitizer's report goes to standard error; none may appear.
sanitizer_clean() {
  ! grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: (Address|Leak|UndefinedBehavior)Sanitizer' "$1"
}

echo "== unit tests"
unit_log="$out/unit_tests.log"
unit_binary=$(find "$out" -name unit_tests -type f -perm -u+x | head -1)
if [ -z "$unit_binary" ]; then
  echo "unit_tests binary not found" >&2
  exit 1
fi
(cd "$out" && "$unit_binary") >"$unit_log" 2>&1
rc=$?
grep -E '^\[  (PASSED|FAILED)  \]|tests? ran' "$unit_log" | sed 's/^/   /'
if [ "$rc" != 0 ] || ! sanitizer_clean "$unit_log"; then
  echo "unit tests failed under the sanitizers (exit $rc):" >&2
  grep -E 'FAILED|Sanitizer|runtime error' "$unit_log" | head -40 >&2
  status=1
fi

quelmar="$out/quelmar"
# The farewell names the version the program itself shows.
farewell="Merci d'avoir utilisé $("$quelmar" --version 2>/dev/null)"
[ "$farewell" != "Merci d'avoir utilisé " ] || { echo "$quelmar --version printed nothing" >&2; exit 1; }
# session NAME INPUT EXPECTED: the program reads INPUT from a pipe and
# writes to a file; it must exit 0, without a sanitizer report, and its
# transcript must hold EXPECTED.
session() {
  local name="$1" input="$2" expected="$3"
  local stdout_file="$out/session_$name.out" stderr_file="$out/session_$name.err"
  printf '%b' "$input" | "$quelmar" >"$stdout_file" 2>"$stderr_file"
  local rc=$?
  local verdict=ok
  if [ "$rc" != 0 ]; then verdict="exit status $rc"; fi
  if ! sanitizer_clean "$stderr_file"; then verdict="sanitizer report"; fi
  if [ "$verdict" = ok ] && ! grep -qF "$expected" "$stdout_file"; then
    verdict="no \"$expected\" in the transcript"
  fi
  printf '   %-12s %s\n' "$name" "$verdict"
  if [ "$verdict" != ok ]; then
    status=1
    echo "---- standard error of session $name:" >&2
    head -60 "$stderr_file" >&2
    echo "---- end of its transcript:" >&2
    tail -15 "$stdout_file" >&2
  fi
}

echo "== piped sessions"
# A full pass: six attributes, race, adjustment, level menu (the sheet),
# final menu (quit); lines ended by CR, LF and CR LF alike.
session full_pass '10\r10\n10\r\n10\n10\r10\r2\n1\r\n2\r1\n' "$farewell"
# Rejected lines first, then answers that are edited or written another
# way: &HA, 1 blank 0, 99 erased by two Backspaces then 10, Tab then 10;
# then quit at the level menu.
session rejections 'abc\r1E400\r40000%\r1,5\r12%%\r&HA\r1 0\r99\x08\x0810\r\t10\r10\r10\r2\r1\r3\r' \
  "$farewell"
# The input ends in the middle of the questions.
session input_end '10\r10\r1' "Entrée hors des limites du fichier"
# The break key in the middle of a line.
session break_key '10\r12\x03' "*Rupture*"

echo "== a fault under the program's handlers"
# The program's handlers put the terminal back, then hand a fault on to the
# handler found at start: here the sanitizer's, whose report must not be
# lost. The program waits for its first answer on a pipe held open; the
# signal goes once its handlers are in place: SIGWINCH caught, which the
# sanitizer leaves alone and which the program catches after the faults
# whatever it was started with (a job sent to the background by a shell
# without job control, as this one is, starts with SIGINT and SIGQUIT
# ignored, which the program then leaves ignored). Handlers never in place
# fail the check rather than let a fault the program does not catch pass.
fault_start=$SECONDS
fifo="$out/fault.fifo"
rm -f "$fifo" && mkfifo "$fifo"
"$quelmar" <"$fifo" >"$out/fault.out" 2>"$out/fault.err" &
pid=$!
exec 3>"$fifo"
deadline=$((SECONDS + 60))
handlers_in_place() {
  local caught
  caught=$(sed -n 's/^SigCgt:[[:space:]]*//p' "/proc/$pid/status" 2>/dev/null)
  [ -n "$caught" ] && (( (16#$caught >> ($(kill -l WINCH) - 1)) & 1 ))
}
until handlers_in_place || (( SECONDS > deadline )); do sleep 0.05; done
if handlers_in_place; then
  kill -SEGV "$pid"
  wait "$pid"
  rc=$?
  if grep -q 'ERROR: AddressSanitizer: SEGV' "$out/fault.err"; then
    printf '   %-12s %s\n' SIGSEGV "reported by the sanitizer (exit status $rc) in $((SECONDS - fault_start)) s"
  else
    printf '   %-12s %s\n' SIGSEGV "no sanitizer report (exit status $rc)"
    head -30 "$out/fault.err" >&2
    status=1
  fi
else
  printf '   %-12s %s\n' SIGSEGV "the program's handlers were not in place within 60 s"
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  status=1
fi
exec 3>&-

echo "== sanitize done in $((SECONDS - start)) s"
exit "$status"
