#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the programs with their end-to-end, GUI
# and Python tests in build/, the unit tests under AddressSanitizer and UndefinedBehaviorSanitizer
# in build-asan/, where (with clang) each fuzz target then runs for 15 seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

# The unit tests run once, in the sanitizer build below; building them here as well would add
# nothing but build time.
scripts/build.sh build -DTAVIX_UNIT_TESTS=OFF
ctest --test-dir build --output-on-failure -j2
# The Python package's tests ran among them; a build that skipped the package would pass without.
if ! ctest --test-dir build -N -L python | grep python_package >/dev/null; then
  echo "test.sh: the Python package was not built (is pybind11-dev installed?)" >&2
  exit 1
fi

# One sanitizer build serves the unit tests and, with clang, the fuzz targets as well: its
# libraries carry libFuzzer's coverage, the tests link as usual. Without clang gcc builds the
# unit tests alone. Line tables are all a sanitizer's report needs, at a fraction of what full
# debug information costs to build.
sanitize=(-DTAVIX_SANITIZE=ON -DTAVIX_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
  -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DTAVIX_UNIT_TESTS=ON)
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
