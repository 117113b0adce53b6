#!/usr/bin/python3
"""Files opened from the desktop reach the one running program, as GIO and gapplication open them.

Usage: tst_open.py <scratch> <media dir>, from tst_open.sh: inside a private session bus that
knows the scratch prefix's desktop entry and bus service. The program is only ever started by
the bus (D-Bus activation) or as a second start; its windows are read over AT-SPI, what it plays
and who holds its names over the session bus.
"""

import os
import shutil
import signal
import socket
import subprocess
import sys
import threading
import time
import unittest
import urllib.parse

import pyatspi
from gi.repository import Gio, GLib

SCRATCH = None
MEDIA = None
APP_ID = "io.github.varnopi.Varnopi"
MPRIS = "org.mpris.MediaPlayer2.varnopi"
PLAYING = "を再生中"
NOT_TAKEN = "ローカルのファイルとして見つからないため {} 件を追加できませんでした"
LEFT_IN_PLAYLIST = "リモートのアドレス 1 件、見つからないファイル 1 件を追加できませんでした"
TIMEOUT = 15.0
OLD_NAME = b"\x83e\x83X\x83g.mp4"  # Shift_JIS, as an old archive's name
OLD_LIST = b"\x83e\x83X\x83g.m3u"


def pump_until(predicate, what):
    context = GLib.MainContext.default()
    deadline = time.monotonic() + TIMEOUT
    last = None
    while time.monotonic() < deadline:
        while context.iteration(False):
            pass
        last = predicate()
        if last:
            return last
        time.sleep(0.05)
    raise AssertionError(f"timed out waiting for {what}")


def file_url(path):
    # As the program writes a name's bytes into a URL: all but the unreserved ones encoded.
    return "file://" + urllib.parse.quote(path, safe="/")


class Listener:
    """A loopback listener that counts whoever connects to it."""

    def __init__(self):
        self.sock = socket.socket()
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen()
        self.port = self.sock.getsockname()[1]
        self.connections = 0
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                return
            self.connections += 1
            conn.close()


class OpenFromTheDesktop(unittest.TestCase):
    """One program through every way in, in turn: each step checks the list, Label1, what plays
    and that one process holds the names."""

    @classmethod
    def setUpClass(cls):
        cls.bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        cls.program = os.path.join(SCRATCH, "prefix", "bin", "varnopi")
        cls.files = os.path.join(SCRATCH, "files").encode()
        os.makedirs(os.path.join(cls.files, b"dir"))
        # A film long enough to be still playing when the steps after its open look.
        film = os.path.join(SCRATCH, "film.mp4")
        subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-f", "lavfi", "-i",
                        "testsrc=size=160x120:rate=5:duration=120", "-c:v", "libx264",
                        "-preset", "ultrafast", film], check=True)
        for source, name in [(film, b"clip.mp4"), (film, b"other.mp4"),
                             (film, b"dir/1 first.mp4"),
                             (os.path.join(MEDIA, "audio-48000.ogg"), b"dir/2 second.ogg"),
                             (film, OLD_NAME)]:
            shutil.copy(source, os.path.join(cls.files, name))
        cls.listener = Listener()
        # Playlists of each kind, the .m3u by a name of bytes too: files beside them (an .m3u's
        # names are their bytes, Shift_JIS here; an .m3u8's UTF-8), an address on the listener,
        # never fetched, and a missing file.
        http = f"http://127.0.0.1:{cls.listener.port}/clip.mp4".encode()
        for name, content in [
                (OLD_LIST, b"#EXTM3U\n" + OLD_NAME + b"\n" + http
                 + b"\nmissing.mp4\nclip.mp4\n"),
                (b"list.m3u8", b"#EXTM3U\n#EXTINF:120,first\ndir/1 first.mp4\n" + http
                 + b"\n" + os.path.join(cls.files, b"missing.mp4") + b"\n"),
                (b"list.pls", b"[playlist]\nFile1=other.mp4\nFile2=" + http
                 + b"\nFile3=missing.mp4\nNumberOfEntries=3\n")]:
            with open(os.path.join(cls.files, name), "wb") as out:
                out.write(content)
        cls.pid = None

    @classmethod
    def tearDownClass(cls):
        cls.listener.sock.close()
        if cls.pid is None:
            return
        try:
            cls.call(MPRIS, "/org/mpris/MediaPlayer2", "org.mpris.MediaPlayer2", "Quit", None)
        except GLib.Error:
            pass
        deadline = time.monotonic() + TIMEOUT
        while cls.alive(cls.pid) and time.monotonic() < deadline:
            time.sleep(0.05)
        if cls.alive(cls.pid):
            os.kill(cls.pid, signal.SIGKILL)  # started for this test, by its own bus

    @staticmethod
    def alive(pid):
        try:
            with open(f"/proc/{pid}/stat") as stat:
                return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
        except FileNotFoundError:
            return False

    @classmethod
    def call(cls, name, path, interface, method, args):
        return cls.bus.call_sync(name, path, interface, method, args, None,
                                 Gio.DBusCallFlags.NONE, 10000, None)

    def owner_pid(self, name):
        try:
            return self.call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                             "org.freedesktop.DBus", "GetConnectionUnixProcessID",
                             GLib.Variant("(s)", (name,)))[0]
        except GLib.Error:
            return None

    def running_programs(self):
        """The processes running this test's installed program."""
        found = []
        for entry in os.listdir("/proc"):
            try:
                if entry.isdigit() and os.readlink(f"/proc/{entry}/exe") == self.program \
                        and self.alive(int(entry)):
                    found.append(int(entry))
            except OSError:
                pass
        return found

    def playing_url(self):
        try:
            status = self.call(MPRIS, "/org/mpris/MediaPlayer2", "org.freedesktop.DBus.Properties",
                               "Get", GLib.Variant("(ss)", ("org.mpris.MediaPlayer2.Player",
                                                            "PlaybackStatus")))[0]
            data = self.call(MPRIS, "/org/mpris/MediaPlayer2", "org.freedesktop.DBus.Properties",
                             "Get", GLib.Variant("(ss)", ("org.mpris.MediaPlayer2.Player",
                                                          "Metadata")))[0]
        except GLib.Error:
            return None
        return data.get("xesam:url") if status == "Playing" else None

    def playlist_window(self):
        for app in pyatspi.Registry.getDesktop(0):
            if app is None or app.name != "Varnopi":
                continue
            for window in app:
                if window is not None and any(
                        c is not None and c.getRoleName() == "list" for c in window):
                    return window
        return None

    def window_state(self):
        """The entries and Label1 as a screen reader reads them."""
        window = self.playlist_window()
        if window is None:
            return None
        entries, label = [], None
        for child in window:
            if child is None:
                continue
            if child.getRoleName() == "list":
                entries = [item.name for item in child
                           if item is not None and item.getRoleName() == "list item"]
            elif child.getRoleName() == "status bar":
                label = child.name
        return entries, label

    def expect(self, entries, label, plays):
        """The list and Label1 come to this, the file `plays` plays, one process holds both
        names, and the program that first took them is the one that still holds them."""
        texts = [os.path.join(self.files, e).decode(errors="replace") for e in entries]
        wanted_label = label if label is not None else texts[-1] + PLAYING
        try:
            pump_until(lambda: self.window_state() == (texts, wanted_label), "the window")
        except AssertionError:
            self.fail(f"window {self.window_state()}, not {(texts, wanted_label)}")
        url = file_url(os.path.join(self.files, plays))
        try:
            pump_until(lambda: self.playing_url() == url, f"{url} playing")
        except AssertionError:
            self.fail(f"playing {self.playing_url()}, not {url}")
        self.assertEqual(self.owner_pid(APP_ID), type(self).pid)
        self.assertEqual(self.owner_pid(MPRIS), type(self).pid)
        self.assertEqual(self.running_programs(), [type(self).pid])
        names = self.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                          "ListNames", None)[0]
        self.assertEqual(sorted(n for n in names if "varnopi" in n.lower()),
                         sorted([APP_ID, MPRIS]))
        self.assertEqual(self.listener.connections, 0)

    def run_tool(self, *args):
        done = subprocess.run(list(args), stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=TIMEOUT)
        self.assertEqual(done.returncode, 0, done.stderr.decode(errors="replace"))

    def double_click_in_file_manager(self, name):
        """pcmanfm-qt shows the folder; its entry is found over AT-SPI and double-clicked
        through the X server, as a person does."""
        manager = subprocess.Popen(["pcmanfm-qt", self.files], stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (manager.terminate(), manager.wait(timeout=10)))

        def entry():
            for app in pyatspi.Registry.getDesktop(0):
                if app is None or "pcmanfm" not in (app.name or "").lower():
                    continue
                found = pyatspi.findDescendant(app, lambda n: n is not None and n.name == name
                                               and n.getRoleName() in ("list item", "table cell"))
                if found is not None:
                    box = found.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                    if box.width > 0:
                        return box
            return None

        box = pump_until(entry, f"{name!r} in the file manager")
        x, y = box.x + min(box.width // 2, 20), box.y + box.height // 2
        self.run_tool("xdotool", "mousemove", str(x), str(y), "sleep", "0.3",
                      "click", "--repeat", "2", "--delay", "80", "1")

    def test_opens(self):
        f = lambda name: os.path.join(self.files, name)
        http = f"http://127.0.0.1:{self.listener.port}/clip.mp4"
        # Before any choice of a default: GIO, and a file manager through it, offers the program
        # for each kind of file by the type it gives the file.
        for name in [b"clip.mp4", OLD_LIST, b"list.m3u8", b"list.pls"]:
            with self.subTest(f"offered for {name.decode(errors='replace')}"):
                info = Gio.File.new_for_path(f(name)).query_info(
                    "standard::content-type", Gio.FileQueryInfoFlags.NONE, None)
                offered = [app.get_id() for app in
                           Gio.AppInfo.get_recommended_for_type(info.get_content_type())]
                self.assertIn(APP_ID + ".desktop", offered, info.get_content_type())
        self.run_tool("gio", "mime", "video/mp4", APP_ID + ".desktop")
        self.run_tool("gio", "mime", "audio/x-mpegurl", APP_ID + ".desktop")
        steps = [
            # (what, command, the list's entries afterwards, Label1 (None: the last entry
            # plays), the entry playing)
            ("gio open, the program not running", ["gio", "open", f(b"clip.mp4")],
             [b"clip.mp4"], None, b"clip.mp4"),
            ("gio open while it runs", ["gio", "open", f(b"other.mp4")],
             [b"clip.mp4", b"other.mp4"], None, b"other.mp4"),
            # A folder's media files, a name of bytes and an address never fetched: the first
            # file found plays, and Label1 tells of the address left out.
            ("gapplication launch", ["gapplication", "launch", APP_ID, f(b"dir"), f(OLD_NAME),
                                     http],
             [b"clip.mp4", b"other.mp4", b"dir/1 first.mp4", b"dir/2 second.ogg", OLD_NAME],
             NOT_TAKEN.format(1), b"dir/1 first.mp4"),
            # Started again: it hands over and ends, and nothing of the first changes.
            ("a second start", [self.program],
             [b"clip.mp4", b"other.mp4", b"dir/1 first.mp4", b"dir/2 second.ogg", OLD_NAME],
             NOT_TAKEN.format(1), b"dir/1 first.mp4"),
            ("OpenUri", ["gdbus", "call", "--session", "--dest", MPRIS, "--object-path",
                         "/org/mpris/MediaPlayer2", "--method",
                         "org.mpris.MediaPlayer2.Player.OpenUri", file_url(f(OLD_NAME))],
             [b"clip.mp4", b"other.mp4", b"dir/1 first.mp4", b"dir/2 second.ogg", OLD_NAME,
              OLD_NAME], None, OLD_NAME),
        ]
        # A double-click on a file in the file manager, which opens it with the default player.
        steps.append(("pcmanfm-qt's double-click", "other.mp4",
                      steps[-1][2] + [b"other.mp4"], None, b"other.mp4"))
        # A playlist stands for the local files it names, in its order, and the first of them
        # plays; Label1 says what it left out.
        steps.append(("gio open of an .m3u", ["gio", "open", f(OLD_LIST)],
                      steps[-1][2] + [OLD_NAME, b"clip.mp4"], LEFT_IN_PLAYLIST, OLD_NAME))
        steps.append(("gapplication launch of an .m3u8",
                      ["gapplication", "launch", APP_ID, f(b"list.m3u8"), f(b"other.mp4")],
                      steps[-1][2] + [b"dir/1 first.mp4", b"other.mp4"], LEFT_IN_PLAYLIST,
                      b"dir/1 first.mp4"))
        steps.append(("OpenUri of a .pls", ["gdbus", "call", "--session", "--dest", MPRIS,
                                            "--object-path", "/org/mpris/MediaPlayer2", "--method",
                                            "org.mpris.MediaPlayer2.Player.OpenUri",
                                            file_url(f(b"list.pls"))],
                      steps[-1][2] + [b"other.mp4"], LEFT_IN_PLAYLIST, b"other.mp4"))
        for what, command, entries, label, plays in steps:
            with self.subTest(what):
                if isinstance(command, str):
                    self.double_click_in_file_manager(command)
                else:
                    self.run_tool(*command)
                if type(self).pid is None:
                    type(self).pid = pump_until(lambda: self.owner_pid(APP_ID),
                                                "the program on the bus")
                self.expect(entries, label, plays)


if __name__ == "__main__":
    SCRATCH, MEDIA = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
