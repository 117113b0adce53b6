#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite on a private X server.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh test
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
tools/with-display.sh ctest --test-dir build --output-on-failure -j"$(nproc)"
