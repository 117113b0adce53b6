#!/usr/bin/env bash
# Runs a command as a Wayland client of a private, headless weston (GL renderer, software
# Mesa); weston's --debug lets the test take screenshots with weston-screenshooter.
# Usage: with-weston.sh <command> [args...]
set -euo pipefail
runtime=$(mktemp -d /tmp/varnopi-weston.XXXXXX)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime
socket=wayland-varnopi
# Without its shader cache, as on a machine that never ran it: its frames then come late enough
# for the toolkit to count a window as hidden, which the program must live through.
MESA_SHADER_CACHE_DISABLE=true weston --backend=headless-backend.so --use-gl --no-config --debug --idle-time=0 \
    --width=1024 --height=768 --socket="$socket" >"$runtime/weston.log" 2>&1 &
weston=$!
# For tests that hold the compositor up, as a loaded machine would.
export VARNOPI_WESTON_PID=$weston
cleanup() {
    kill "$weston" 2>/dev/null || true
    wait "$weston" 2>/dev/null || true
    rm -rf "$runtime"
}
trap cleanup EXIT
for _ in $(seq 100); do
    [ -S "$runtime/$socket" ] && break
    kill -0 "$weston" 2>/dev/null || break
    sleep 0.1
done
if ! [ -S "$runtime/$socket" ]; then
    cat "$runtime/weston.log" >&2
    echo "weston did not start" >&2
    exit 1
fi
status=0
env -u DISPLAY WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland "$@" || status=$?
[ "$status" -eq 0 ] || tail -n 30 "$runtime/weston.log" >&2
exit "$status"
