#!/usr/bin/env bash
# Builds and runs every test: a debug build with AddressSanitizer and
# UndefinedBehaviorSanitizer (all tests, the include check among them), the
# engine alone with Qt made unfindable, a release build (so benchmarks
# compile), and, with clang, the fuzz targets, each run for a while.
#   ZELVANE_FUZZ_SECONDS        seconds for the lexer, RTF and expression parser fuzz targets (default 60; 0 skips fuzzing)
#   ZELVANE_FUZZ_SHORT_SECONDS  seconds for every other fuzz target (default 20)
set -euo pipefail
ZELVANE_ROOT=$(cd "$(dirname "$0")" && pwd)
cd "$ZELVANE_ROOT"
source tools/setup.sh
zelvane_install_packages

jobs=$(zelvane_jobs)
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# The engine-only build compiles the debug build's files with the same flags in
# another folder: leaving the folder out of ccache's key lets it reuse them.
export CCACHE_NOHASHDIR=1

# Each step's heading says how long the run has taken so far.
step() { echo "== $* (${SECONDS} s)"; }

step "debug build with sanitizers (build/debug)"
zelvane_configure build/debug -DCMAKE_BUILD_TYPE=Debug -DZELVANE_SANITIZE=ON
cmake --build build/debug -j "$jobs"

step "engine alone, Qt not to be found (build/engine-only)"
# platform/ and the engine, with their tests, configure, build and link
# without Qt (the benchmarks configure here too; each links only its layer in
# every build). The same flags as build/debug, so the objects come from
# ccache; the tests themselves run in build/debug.
zelvane_configure build/engine-only -DCMAKE_BUILD_TYPE=Debug -DZELVANE_SANITIZE=ON -DZELVANE_BENCH=ON \
  -DZELVANE_WITH_QT=OFF -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON --no-warn-unused-cli
cmake --build build/engine-only -j "$jobs" --target tests/all

step "release build with benchmarks (build/release)"
zelvane_configure build/release -DCMAKE_BUILD_TYPE=Release -DZELVANE_BENCH=ON -DZELVANE_TESTS=OFF
cmake --build build/release -j "$jobs"

step "tests (debug, sanitizers)"
ctest --test-dir build/debug --output-on-failure -j "$jobs" --timeout 900
echo "== screenshots of the dialogs (Xvfb, 100 % and 200 %): build/debug/screenshots/"

fuzz_seconds=${ZELVANE_FUZZ_SECONDS:-60}
if [ "$fuzz_seconds" != 0 ] && command -v clang++ >/dev/null && [ -n "$(find tests/fuzz -name '*_fuzz.cpp' -print -quit)" ]; then
  step "fuzz targets (clang; lexer, RTF and expression parser ${fuzz_seconds} s, the others ${ZELVANE_FUZZ_SHORT_SECONDS:-20} s)"
  zelvane_configure build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELVANE_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DZELVANE_FUZZ_SECONDS="$fuzz_seconds" \
    -DZELVANE_FUZZ_SHORT_SECONDS="${ZELVANE_FUZZ_SHORT_SECONDS:-20}"
  cmake --build build/fuzz -j "$jobs"
  ctest --test-dir build/fuzz --output-on-failure -j "$jobs"
fi
step "all passed"
