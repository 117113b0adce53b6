#!/usr/bin/env bash
# Opening files from the desktop, as the desktop does it: the build installed into a scratch
# prefix named in XDG_DATA_DIRS, a private session bus started after it (the bus reads its
# service folders at its start), then GIO's and gapplication's opens (tst_open.py).
# Usage: tst_open.sh <build dir> <media dir>, on an X display (tools/with-display.sh).
set -euo pipefail
build=$1
media=$2
here=$(dirname "$(readlink -f "$0")")

scratch=$(mktemp -d /tmp/varnopi-open.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
cmake --install "$build" --prefix "$scratch/prefix" >"$scratch/install.log" ||
    { cat "$scratch/install.log" >&2; exit 1; }
# As the package's install does (the desktop's trigger): GIO finds the types a desktop entry offers
# only in its folder's index.
update-desktop-database "$scratch/prefix/share/applications"

# Everything the bus starts gets the bus's environment: set it all before the bus starts.
export XDG_DATA_DIRS=$scratch/prefix/share:/usr/share
export XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data XDG_CACHE_HOME=$scratch/cache
mkdir -p "$scratch/config" "$scratch/data" "$scratch/cache" "$scratch/gio-modules"
# GIO without gvfs: local files only, nothing of the machine's desktop.
export GIO_MODULE_DIR=$scratch/gio-modules
# The test reads the windows as a screen reader does.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
unset DBUS_SESSION_BUS_ADDRESS
status=0
dbus-run-session -- /usr/bin/python3 "$here/tst_open.py" "$scratch" "$media" || status=$?
exit "$status"
