#!/usr/bin/env bash
# Installs what the benchmark needs, builds it and prints its table: the program beside the mpv
# player on media it makes itself, mpv at two outputs. Takes some fifteen minutes on two cores,
# and a few more for the big pictures, played on screens of their own sizes (1920x1080, then
# 3840x2160).
# Usage: tools/bench.sh [--reps N] [--startup-reps N] [--only GROUP] [--raw]
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh bench
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build build-bench -j"$(nproc)" --target varnopi_bench
bench=build-bench/bench/varnopi_bench

# The big pictures run when asked for by name, or with every group.
only=
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
    if [ "${args[i]}" = --only ] && ((i + 1 < ${#args[@]})); then
        only=${args[i + 1]}
    fi
done
if [ -z "$only" ] || [[ ",$only," == *,big-picture,* ]]; then
    rest=()
    for ((i = 0; i < ${#args[@]}; i++)); do
        if [ "${args[i]}" = --only ]; then
            ((i += 1))
        else
            rest+=("${args[i]}")
        fi
    done
    for screen in 1920x1080 3840x2160; do
        echo "== big pictures on a ${screen} screen" >&2
        VARNOPI_SCREEN_SIZE=$screen VARNOPI_OWN_DISPLAY=1 tools/with-display.sh \
            "$bench" "${rest[@]}" --only big-picture
    done
    others=$(tr ',' '\n' <<<"$only" | grep -vx big-picture | paste -sd, -) || true
    if [ -n "$only" ] && [ -z "$others" ]; then
        exit 0
    fi
    [ -z "$only" ] || args=("${rest[@]}" --only "$others")
fi
if [ -n "${DISPLAY:-}" ]; then
    exec "$bench" "${args[@]}"
fi
exec tools/with-display.sh "$bench" "${args[@]}"
