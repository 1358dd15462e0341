#!/usr/bin/env bash
# Builds Zelvane (release) and starts the program, build/release/zelvane.
# Arguments go to the program: "/m" starts minimised, "/quit" asks the
# running organiser to save and exit, a data file's name opens that file.
# Benchmarks are built too: build/release/bench/engine_bench (platform and
# engine) and build/release/bench/data_bench (data layer).
set -euo pipefail
ZELVANE_ROOT=$(cd "$(dirname "$0")" && pwd)
cd "$ZELVANE_ROOT"
source tools/setup.sh
zelvane_install_packages

zelvane_configure build/release -DCMAKE_BUILD_TYPE=Release -DZELVANE_BENCH=ON -DZELVANE_TESTS=OFF
cmake --build build/release -j "$(zelvane_jobs)"

exec build/release/zelvane "$@"
