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

# Every source the targets are built from gets the sanitizers and the
# fuzzer's instrumentation; CMake says which sources those are.
flags="-g -O1 -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
flags+=" -fno-omit-frame-pointer"
targets=(number_reader key_decoder line_editor)
declare -A dicts=(
  [number_reader]="$here/numbers.dict"
  [key_decoder]="$here/keys.dict"
  [line_editor]=""
)
declare -A maxlen=([number_reader]=300 [key_decoder]=6000 [line_editor]=2048)

echo "== building into $out"
generator=()
if [ ! -f "$out/CMakeCache.txt" ] && command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
if ! cmake -S "$top" -B "$out" "${generator[@]}" -DCMAKE_BUILD_TYPE= -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DQUELMAR_WERROR=ON -DQUELMAR_FUZZ=ON >"$out/configure.log" 2>&1; then
  cat "$out/configure.log" >&2
  echo "configure of the fuzz targets failed" >&2
  exit 1
fi
fuzz_targets=()
for t in "${targets[@]}"; do fuzz_targets+=("${t}_fuzz"); done
if ! cmake --build "$out" -j "$(nproc 2>/dev/null || echo 2)" --target "${fuzz_targets[@]}" \
    >"$out/build.log" 2>&1; then
  grep -E 'error|FAILED' "$out/build.log" | head -40 >&2
  echo "build of the fuzz targets failed (the whole log: $out/build.log)" >&2
  exit 1
fi
# Copied fresh for each run: the crash files newer than the copy are this run's.
for t in "${targets[@]}"; do cp "$out/tests/fuzz/${t}_fuzz" "$out/${t}_fuzz"; done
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
