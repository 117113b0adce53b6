#!/usr/bin/env bash
# Installs what the benchmark needs, builds it and prints its table: the program beside the mpv
# player on media it makes itself. Takes about ten minutes on two cores.
# Usage: tools/bench.sh [--reps N] [--startup-reps N] [--only GROUP] [--raw]
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh bench
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build build-bench -j"$(nproc)" --target varnopi_bench
if [ -n "${DISPLAY:-}" ]; then
    exec build-bench/bench/varnopi_bench "$@"
fi
exec tools/with-display.sh build-bench/bench/varnopi_bench "$@"
