#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the fuzz targets of the console (number reader, key decoder, line
# editor) with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer,
# then runs each for a bounded time on a copy of its seed corpus.
#
#   tests/fuzz/run.sh [build-folder]     default: build-fuzz/ at the top
#   FUZZ_SECONDS=N                       time per target, default 30
#
# New corpus entries and crash files go to the build folder only. Exits
# non-zero when a target does not build or finds a crash, leak or timeout.
set -uo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
top="$(cd "$here/../.." && pwd)"
out="${1:-$top/build-fuzz}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
seconds="${FUZZ_SECONDS:-30}"
start=$SECONDS

# A fresh machine may lack clang or its sanitizer and fuzzer runtimes.
source "$top/tools/packages.sh"
probe_fuzzer() {
  local probe="$out/.probe"
  mkdir -p "$probe"
  printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' \
    >"$probe/probe.cpp"
  clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" >/dev/null 2>&1
}
if ! command -v clang++ >/dev/null 2>&1 || ! probe_fuzzer; then
  needed_packages+=(clang libclang-rt-14-dev)
  install_needed "The fuzz run" || exit 1
fi

cxxflags=(-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
  -fno-omit-frame-pointer -Wall -Wextra -Werror -I "$top")

targets=(number_reader key_decoder line_editor)
declare -A sources=(
  [number_reader]="console/number_reader.cpp"
  [key_decoder]="vt/key_decoder.cpp console/cp437.cpp"
  [line_editor]="console/line_editor.cpp console/screen.cpp console/cp437.cpp console/number_format.cpp"
)
declare -A dicts=(
  [number_reader]="$here/numbers.dict"
  [key_decoder]="$here/keys.dict"
  [line_editor]=""
)
declare -A maxlen=([number_reader]=300 [key_decoder]=6000 [line_editor]=2048)

echo "== building into $out"
build_pids=()
for t in "${targets[@]}"; do
  srcs=()
  for s in ${sources[$t]}; do srcs+=("$top/$s"); done
  clang++ "${cxxflags[@]}" "$here/${t}_fuzz.cpp" "${srcs[@]}" -o "$out/${t}_fuzz" \
    >"$out/${t}_build.log" 2>&1 &
  build_pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
  if ! wait "${build_pids[$i]}"; then
    echo "build of ${targets[$i]}_fuzz failed:" >&2
    cat "$out/${targets[$i]}_build.log" >&2
    failed=1
  fi
done
[ "$failed" = 0 ] || exit 1
echo "   built in $((SECONDS - start)) s"

# The targets run side by side, each on its own copy of the seeds.
echo "== fuzzing, $seconds s per target"
run_pids=()
for t in "${targets[@]}"; do
  corpus="$out/corpus/$t"
  crashes="$out/crashes/$t"
  mkdir -p "$corpus" "$crashes"
  cp -n "$here/corpus/$t/"* "$corpus/" 2>/dev/null || true
  args=(-max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048
    -max_len="${maxlen[$t]}" -artifact_prefix="$crashes/")
  [ -n "${dicts[$t]}" ] && args+=(-dict="${dicts[$t]}")
  (cd "$out" && exec "./${t}_fuzz" "${args[@]}" "$corpus") >"$out/${t}_fuzz.log" 2>&1 &
  run_pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  t="${targets[$i]}"
  wait "${run_pids[$i]}"
  rc=$?
  log="$out/${t}_fuzz.log"
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  found=$(find "$out/crashes/$t" -type f -newer "$out/${t}_fuzz" | wc -l)
  if [ "$rc" != 0 ] && [ "$found" = 0 ]; then found=1; fi
  printf '%-14s executions: %-10s crashes: %s\n' "$t" "${execs:-?}" "$found"
  if [ "$rc" != 0 ]; then
    status=1
    echo "---- $t failed (exit $rc); the end of its log:" >&2
    grep -v '^#' "$log" | tail -40 >&2
    echo "---- crash files in $out/crashes/$t; replay with $out/${t}_fuzz FILE" >&2
  fi
done
echo "== fuzzing done in $((SECONDS - start)) s"
exit "$status"
