#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; then builds the unit tests with
# AddressSanitizer and UndefinedBehaviorSanitizer and runs them once more, and (with clang) runs
# each fuzz target for 15 seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

scripts/build.sh build
ctest --test-dir build --output-on-failure -j2
# The Python package's tests ran among them; a build that skipped the package would pass without.
if ! ctest --test-dir build -N -L python | grep python_package >/dev/null; then
  echo "test.sh: the Python package was not built (is pybind11-dev installed?)" >&2
  exit 1
fi

# One sanitizer build serves the unit tests and, with clang, the fuzz targets as well: its
# libraries carry libFuzzer's coverage, the tests link as usual. Without clang gcc builds the
# unit tests alone.
sanitize=(-DTAVIX_SANITIZE=ON -DTAVIX_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug)
if command -v clang++ >/dev/null; then
  compiler=clang++
  sanitize+=(-DTAVIX_FUZZ=ON)
else
  compiler=g++
  sanitize+=(-DTAVIX_FUZZ=OFF)
fi
# A folder configured with the other compiler starts afresh: CMake keeps its first choice.
if [ -f build-asan/CMakeCache.txt ] &&
  ! grep -q "^CMAKE_CXX_COMPILER:[A-Z]*=.*$compiler\$" build-asan/CMakeCache.txt; then
  rm -rf build-asan/CMakeCache.txt build-asan/CMakeFiles
fi
# It builds only the unit-test programs and the fuzz targets (with the controls they load): the
# programs, the panel's GUI tests and the end-to-end tests ran in the first build.
cmake -G Ninja -S . -B build-asan "${sanitize[@]}" -DCMAKE_CXX_COMPILER="$compiler" >/dev/null
mapfile -t asan_targets < <(ninja -C build-asan -t targets all |
  sed -n 's/^\([A-Za-z0-9_]*_tests\|fuzz_[A-Za-z0-9_]*\): phony$/\1/p' |
  grep -v -e '^cmake_' -e '_gui_tests$' -e '_e2e_tests$')
ninja -C build-asan "${asan_targets[@]}"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan -L unit --output-on-failure -j2
if [ "$compiler" = clang++ ]; then
  scripts/fuzz.sh build-asan 15
fi
