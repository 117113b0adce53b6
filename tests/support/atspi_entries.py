#!/usr/bin/python3
"""Prints the entries another program's window shows, as a screen reader finds them over AT-SPI.

Usage: atspi_entries.py PID COUNT: waits until the program of that process id shows at least
COUNT entries (the list items of its views, not of its menus, side trees or choice boxes) on the
screen, then prints one line for each: "X Y NAME", X and Y the centre of the entry on the
screen. Exits 1 if they do not come up.
"""

import sys
import time
import warnings

import pyatspi
from gi.repository import GLib

SKIPPED = {"combo box", "tree", "tree table", "menu bar", "popup menu"}
TIMEOUT = 20.0


def entries_of(node, depth=0):
    found = []
    if node is None or depth > 12:
        return found
    try:
        role = node.getRoleName()
        if role in SKIPPED:
            return found
        if role == "list item" and node.getState().contains(pyatspi.STATE_SHOWING):
            found.append(node)
            return found
        for child in node:
            found += entries_of(child, depth + 1)
    except GLib.GError:
        pass  # an entry gone while it was read
    return found


def shown_entries(pid):
    # By the process, not the name: one that ended may still be listed under the same name.
    for app in pyatspi.Registry.getDesktop(0):
        try:
            if app is not None and app.get_process_id() == pid:
                return entries_of(app)
        except GLib.GError:
            pass  # gone
    return []


def main():
    pid, count = int(sys.argv[1]), int(sys.argv[2])
    deadline = time.monotonic() + TIMEOUT
    context = GLib.MainContext.default()
    while time.monotonic() < deadline:
        while context.iteration(False):
            pass
        lines = []
        for entry in shown_entries(pid):
            box = entry.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            if box.width > 0 and box.height > 0:
                lines.append(f"{box.x + box.width // 2} {box.y + box.height // 2} {entry.name}")
        if len(lines) >= count:
            print("\n".join(lines))
            return 0
        time.sleep(0.1)
    print(f"process {pid} showed no {count} entries", file=sys.stderr)
    return 1


if __name__ == "__main__":
    # pyatspi calls deprecated libatspi names on every query.
    warnings.filterwarnings("ignore", category=DeprecationWarning)
    sys.exit(main())
