#!/usr/bin/env bash
# Builds Zelvane (release) and starts it. Arguments go to the program.
set -euo pipefail
ZELVANE_ROOT=$(cd "$(dirname "$0")" && pwd)
cd "$ZELVANE_ROOT"
source tools/setup.sh
zelvane_install_packages

zelvane_configure build/release -DCMAKE_BUILD_TYPE=Release -DZELVANE_BENCH=ON -DZELVANE_TESTS=OFF
cmake --build build/release -j "$(zelvane_jobs)"

if [ -x build/release/zelvane ]; then
  exec build/release/zelvane "$@"
fi
echo "The program itself is not built yet. Built so far (build/release):"
find build/release -maxdepth 3 \( -name '*.a' -o -name '*.so' -o -name '*_tests' -o -name '*_bench' \) -type f \
  -printf '  %P\n' | sort
echo "Benchmarks: build/release/bench/engine_bench (platform and engine), build/release/bench/data_bench (data layer)"
