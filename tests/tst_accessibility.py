#!/usr/bin/python3
"""The playlist window as a screen reader sees it over AT-SPI, from outside the process.

Usage: tst_accessibility.py <a11y_host>, on an X display and inside dbus-run-session: the
session bus starts the accessibility bus and its registry on demand. Qt's offscreen platform
has no AT-SPI bridge, so this cannot run without a display.
"""

import ctypes
import os
import signal
import subprocess
import sys
import time
import unittest
import warnings

import pyatspi
from gi.repository import GLib

HOST = None
APP_NAME = "varnopi-a11y-host"
ENTRIES = ["/media/一 番目.mp4", "/media/二番目.ogg"]
TIMEOUT = 10.0


def _die_with_parent():
    # A host left behind would keep the shared X server busy.
    ctypes.CDLL("libc.so.6", use_errno=True).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


def pump_until(predicate, what):
    context = GLib.MainContext.default()
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        while context.iteration(False):
            pass
        if predicate():
            return
        time.sleep(0.02)
    raise AssertionError("timed out waiting for " + what)


def children(node, role):
    return [child for child in node if child is not None and child.getRoleName() == role]


class PlaylistWindowOverAtSpi(unittest.TestCase):
    def setUp(self):
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        self.host = subprocess.Popen([HOST] + ENTRIES, env=env, preexec_fn=_die_with_parent)
        self.addCleanup(self._stop_host)
        self.events = []
        pyatspi.Registry.registerEventListener(self.events.append, "object:property-change")
        self.addCleanup(pyatspi.Registry.deregisterEventListener, self.events.append,
                        "object:property-change")

        def window_ready():
            for app in pyatspi.Registry.getDesktop(0):
                if app is not None and app.name == APP_NAME and app.childCount > 0:
                    self.window = app[0]
                    return self.window.childCount > 0
            return False

        pump_until(window_ready, "the host's window on the accessibility bus")

    def _stop_host(self):
        self.host.terminate()
        self.host.wait(timeout=10)

    def control(self, role, name):
        found = [c for c in children(self.window, role) if c.name == name]
        self.assertEqual(len(found), 1, f"one {role} named {name!r} in {self.describe()}")
        return found[0]

    def describe(self):
        return [(c.getRoleName(), c.name) for c in self.window]

    def press(self, node):
        action = node.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        self.assertIn("Press", names)
        action.doAction(names.index("Press"))

    def wait_for_name_change(self, role, name):
        def seen():
            return any(e.type == "object:property-change:accessible-name"
                       and e.source.getRoleName() == role and e.source.name == name
                       for e in self.events)

        pump_until(seen, f"{role} announcing {name!r}")

    def test_every_control_has_a_japanese_name_role_and_description(self):
        self.assertEqual(self.window.name, "Varnopi")
        for role, name in [("push button", "連続再生"), ("push button", "リストクリア"),
                           ("push button", "フルスクリーン"), ("list", "再生リスト"),
                           ("status bar", "状態")]:
            with self.subTest(name=name):
                node = self.control(role, name)
                self.assertTrue(node.description, f"{name} has no description")
                self.assertTrue(node.getState().contains(pyatspi.STATE_SHOWING))
        self.assertEqual(len(list(self.window)), 5, self.describe())

    def test_list_entries_are_read_in_order(self):
        entries = children(self.control("list", "再生リスト"), "list item")
        self.assertEqual([e.name for e in entries], ENTRIES)

    def test_a_new_status_message_is_announced_and_read(self):
        # Nothing is selected, so the run button only asks for a selection.
        self.press(self.control("push button", "連続再生"))
        self.wait_for_name_change("status bar", "選択してください")
        self.assertEqual(children(self.window, "status bar")[0].name, "選択してください")

    def test_button_names_follow_their_captions(self):
        button = self.control("push button", "フルスクリーン")
        self.press(button)
        self.wait_for_name_change("push button", "デフォルトサイズ")
        self.assertEqual(button.name, "デフォルトサイズ")
        self.press(button)
        self.wait_for_name_change("push button", "フルスクリーン")

    def test_clear_button_empties_the_list(self):
        playlist = self.control("list", "再生リスト")
        self.press(self.control("push button", "リストクリア"))
        pump_until(lambda: playlist.childCount == 0, "the list to empty")
        self.assertEqual(children(playlist, "list item"), [])


if __name__ == "__main__":
    HOST = sys.argv.pop(1)
    # pyatspi calls deprecated libatspi names on every query.
    warnings.filterwarnings("ignore", category=DeprecationWarning, module="pyatspi")
    unittest.main(verbosity=2, warnings=False)
