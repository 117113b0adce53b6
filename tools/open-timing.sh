#!/usr/bin/env bash
# How long an open from the desktop takes to show its first picture: `gio open FILE` with the
# program not running (the session bus starts it) and while it runs, beside mpv opened the same
# way (a desktop entry with Exec=mpv %U). Medians of several runs, on a private X server and a
# private session bus. Not a test; figures on a busy machine are only indicative.
# Usage: tools/open-timing.sh [build dir] [runs]   (default: build, 7)
set -euo pipefail
here=$(dirname "$(readlink -f "$0")")
build=$(readlink -f "${1:-$here/../build}")
runs=${2:-7}

scratch=$(mktemp -d /tmp/varnopi-open-timing.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
mkdir -p "$scratch/config" "$scratch/data/applications" "$scratch/cache" "$scratch/gio-modules"
cat >"$scratch/data/applications/mpv-timing.desktop" <<'ENTRY'
[Desktop Entry]
Type=Application
Name=mpv
Exec=mpv %U
MimeType=video/mp4;
ENTRY
for colour in red lime; do
    ffmpeg -nostdin -loglevel error -f lavfi -i "color=c=$colour:s=640x480:rate=25:duration=60" \
        -c:v libx264 -preset ultrafast -pix_fmt yuv420p "$scratch/$colour.mp4"
done

# The bus and all it starts get this environment: set before the bus starts.
"$here/with-display.sh" env \
    XDG_DATA_DIRS="$scratch/prefix/share:/usr/share" XDG_CONFIG_HOME="$scratch/config" \
    XDG_DATA_HOME="$scratch/data" XDG_CACHE_HOME="$scratch/cache" \
    GIO_MODULE_DIR="$scratch/gio-modules" VARNOPI_OPEN_TIMING="$scratch" \
    dbus-run-session -- python3 "$here/open-timing.py" "$scratch" "$runs"
