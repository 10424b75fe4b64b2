#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The builds users and packagers make: each build type, and an empty one with
# Debian's hardening flags, with g++ and with clang++, warnings as errors;
# each builds the program and the unit tests and runs the unit tests. Every
# program is linked with relro and now; a build type without flags of its
# own has the stack protector, and the packager's flags are the only ones.
#
#   .ci/builds.sh [folder]      build folders under folder (default build-ci/)
#   COMPILERS="g++" TYPES="Release" .ci/builds.sh    a part of the matrix
#
# Prints one line per build and exits non-zero when any failed.
set -uo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
root="${1:-$top/build-ci}"
mkdir -p "$root"
jobs=$(nproc 2>/dev/null || echo 2)
read -r -a compilers <<<"${COMPILERS:-g++ clang++}"
read -r -a types <<<"${TYPES:-Debug Release RelWithDebInfo MinSizeRel hardened}"

# What dpkg-buildflags gives a Debian package (the build type stays empty).
hardened_cxxflags="-g -O2 -fstack-protector-strong -Wformat -Werror=format-security -D_FORTIFY_SOURCE=2"
hardened_ldflags="-Wl,-z,relro -Wl,-z,now"

generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)

status=0
for cxx in "${compilers[@]}"; do
  for type in "${types[@]}"; do
    name="$cxx-$type"
    dir="$root/$name"
    log="$dir.log"
    start=$SECONDS
    rm -rf "$dir"
    args=(-S "$top" -B "$dir" "${generator[@]}" -DCMAKE_CXX_COMPILER="$cxx"
      -DQUELMAR_WERROR=ON -DQUELMAR_TESTS=ON -DQUELMAR_TESTS_REQUIRED=ON)
    if [ "$type" = hardened ]; then
      args+=(-DCMAKE_BUILD_TYPE= "-DCMAKE_CXX_FLAGS=$hardened_cxxflags"
        "-DCMAKE_EXE_LINKER_FLAGS=$hardened_ldflags")
    else
      args+=(-DCMAKE_BUILD_TYPE="$type")
    fi
    verdict=ok
    if ! cmake "${args[@]}" >"$log" 2>&1; then
      verdict="configure failed"
    elif ! cmake --build "$dir" -j "$jobs" --target quelmar unit_tests >>"$log" 2>&1; then
      verdict="build failed"
    elif ! (cd "$dir" && ./tests/unit_tests --gtest_brief=1) >>"$log" 2>&1; then
      verdict="unit tests failed"
    elif ! { readelf -d "$dir/quelmar" | grep -q 'BIND_NOW\|FLAGS.*NOW' &&
      readelf -l "$dir/quelmar" | grep -q GNU_RELRO; }; then
      verdict="linked without relro and now"
    elif [ "$type" = hardened ] && ! grep -q '^QUELMAR_HARDENING:BOOL=OFF' "$dir/CMakeCache.txt"; then
      # The packager's flags are all the build gets.
      verdict="own hardening beside the packager's flags"
    elif [ "$type" != hardened ] && [[ "$(readelf --dyn-syms -W "$dir/quelmar")" != *__stack_chk_fail* ]]; then
      # Without flags of the packager's, the build hardens itself.
      verdict="no stack protector by default"
    fi
    passed=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\..*/\1/p' "$log" | tail -1)
    printf '%-22s %-18s %s unit tests passed, %d s\n' "$name" "$verdict" "${passed:-no}" \
      "$((SECONDS - start))"
    if [ "$verdict" != ok ]; then
      status=1
      grep -E 'error|warning|FAILED' "$log" | head -30 >&2
    fi
  done
done
exit "$status"
