#!/usr/bin/env bash
# Runs a command on a private X server (Xvfb) with a window manager, as a desktop would be, with
# a session bus and a runtime folder of its own.
# Uses the current display instead when one is set and VARNOPI_OWN_DISPLAY is not 1.
set -euo pipefail

# What the machine runs or has installed must not reach the command: without a bus of its own,
# libdbus would autolaunch one (dbus-x11) that outlives the command, and a sound server of the
# user's would be found through the runtime folder or its address. The bus ends with the command.
if [ "${VARNOPI_IN_PRIVATE_SESSION:-}" != 1 ]; then
    runtime=$(mktemp -d /tmp/varnopi-runtime.XXXXXX)
    trap 'rm -rf "$runtime"' EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    chmod 700 "$runtime"
    status=0
    env -u DBUS_SESSION_BUS_ADDRESS -u PULSE_SERVER -u PIPEWIRE_REMOTE \
        XDG_RUNTIME_DIR="$runtime" VARNOPI_IN_PRIVATE_SESSION=1 \
        dbus-run-session -- "$0" "$@" || status=$?
    exit "$status"
fi
unset VARNOPI_IN_PRIVATE_SESSION

if [ -n "${DISPLAY:-}" ] && [ "${VARNOPI_OWN_DISPLAY:-1}" != 1 ]; then
    exec "$@"
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" bash -c '
    # The window manager is restarted should it ever end: tests of full screen and window frames
    # depend on it for the whole run.
    (
        trap '"'"'kill "$ob" 2>/dev/null; exit 0'"'"' TERM
        while :; do
            openbox >/dev/null 2>&1 &
            ob=$!
            wait "$ob"
            sleep 0.2
        done
    ) &
    wm=$!
    for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break; sleep 0.1; done
    status=0
    "$@" || status=$?
    kill "$wm" 2>/dev/null || true
    exit "$status"' with-display "$@"
