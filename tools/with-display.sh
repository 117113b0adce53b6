#!/usr/bin/env bash
# Runs a command on a private X server (Xvfb) with a window manager, as a desktop would be, with
# a session bus and a runtime folder of its own. Each call has a server of its own, so that
# several run side by side: the test suite gives one to each display test.
# Uses the current display instead when one is set and VARNOPI_OWN_DISPLAY is not 1.
# VARNOPI_SCREEN_DEPTH sets the bits per pixel of its screen (24 unless told), VARNOPI_SCREEN_SIZE
# its size (1280x1024 unless told).
set -euo pipefail

# What the machine runs or has installed must not reach the command: without a bus of its own,
# libdbus would autolaunch one (dbus-x11) that outlives the command, and a sound server of the
# user's would be found through the runtime folder or its address.
runtime=$(mktemp -d /tmp/varnopi-runtime.XXXXXX)
chmod 700 "$runtime"
children=()
cleanup() {
    if ((${#children[@]})); then
        kill "${children[@]}" 2>/dev/null || true
        wait "${children[@]}" 2>/dev/null || true
    fi
    rm -rf "$runtime"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Everything started here ends with this script, even when it is killed outright (a test's
# timeout): nothing is left holding a display, a bus or the caller's output.
orphan_proof=(setpriv --pdeathsig KILL)

# start_reading NAME COMMAND...: starts COMMAND in the background with a pipe on its fd 3 and
# sets $line to the first line it writes there (an address, a display number).
start_reading() {
    local fifo=$runtime/$1
    shift
    mkfifo "$fifo"
    "${orphan_proof[@]}" "$@" 3>"$fifo" &
    children+=($!)
    line=
    read -r -t 30 line <"$fifo" || true
    rm -f "$fifo"
}

unset PULSE_SERVER PIPEWIRE_REMOTE DBUS_SESSION_BUS_ADDRESS
export XDG_RUNTIME_DIR=$runtime
start_reading bus dbus-daemon --session --nofork --nopidfile --print-address=3
[ -n "$line" ] || { echo "with-display: the session bus did not start" >&2; exit 1; }
export DBUS_SESSION_BUS_ADDRESS=$line

if [ -z "${DISPLAY:-}" ] || [ "${VARNOPI_OWN_DISPLAY:-1}" = 1 ]; then
    # The server reads every cookie in its file whatever display it names, so the file can be
    # written before the server picks its number; the clients' entry follows once it has.
    export XAUTHORITY=$runtime/Xauthority
    cookie=$(mcookie)
    : >"$XAUTHORITY"
    xauth -q -f "$XAUTHORITY" add :0 . "$cookie"
    # The server itself takes the first free display number, with no window for a race with
    # another one starting at the same time.
    start_reading display Xvfb -displayfd 3 -auth "$XAUTHORITY" -nolisten tcp -noreset \
        -screen 0 "${VARNOPI_SCREEN_SIZE:-1280x1024}x${VARNOPI_SCREEN_DEPTH:-24}"
    [ -n "$line" ] || { echo "with-display: Xvfb did not start" >&2; exit 1; }
    export DISPLAY=:$line
    xauth -q -f "$XAUTHORITY" add "$DISPLAY" . "$cookie"

    # The window manager is restarted should it ever end: tests of full screen and window
    # frames depend on it for the whole run.
    "${orphan_proof[@]}" bash -c '
        trap '"'"'kill "$ob" 2>/dev/null; exit 0'"'"' TERM
        while :; do
            setpriv --pdeathsig KILL openbox >/dev/null 2>&1 &
            ob=$!
            wait "$ob"
            sleep 0.2
        done' &
    children+=($!)
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
        sleep 0.1
    done
fi

# In the background, so that a signal to this script ends the command at once through
# cleanup; its standard input stays the caller's.
exec {stdin}<&0
"${orphan_proof[@]}" "$@" <&"$stdin" &
command=$!
children+=("$command")
status=0
wait "$command" || status=$?
exit "$status"
