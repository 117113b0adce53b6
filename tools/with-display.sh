#!/usr/bin/env bash
# Runs a command on a private X server (Xvfb) with a window manager, as a desktop would be.
# Uses the current display instead when one is set and VARNOPI_OWN_DISPLAY is not 1.
set -euo pipefail
if [ -n "${DISPLAY:-}" ] && [ "${VARNOPI_OWN_DISPLAY:-1}" != 1 ]; then
    exec "$@"
fi
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d /tmp/varnopi-runtime.XXXXXX)}
chmod 700 "$XDG_RUNTIME_DIR"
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
