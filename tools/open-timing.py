#!/usr/bin/python3
"""The timing of tools/open-timing.sh, inside its private X server and session bus.

Usage: open-timing.py <scratch> <runs>. The first picture is seen from outside, on the X server:
rows of the screen are read until a run of the clip's colour shows (red, then green for the
open while the program runs).
"""

import ctypes
import os
import signal
import statistics
import subprocess
import sys
import time

APP_ID = "io.github.varnopi.Varnopi"
MPRIS = "org.mpris.MediaPlayer2.varnopi"


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


class Screen:
    """Rows of the root window, read as they are on the server."""

    def __init__(self):
        self.x = ctypes.CDLL("libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XGetImage.restype = ctypes.POINTER(XImage)
        self.x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                     ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x.XFree.argtypes = [ctypes.c_void_p]
        self.display = self.x.XOpenDisplay(None)
        self.root = self.x.XDefaultRootWindow(self.display)
        self.width = 1280

    def shows(self, colour):
        for y in range(40, 1000, 80):
            image = self.x.XGetImage(self.display, self.root, 0, y, self.width, 1,
                                     0xFFFFFFFF, 2)  # ZPixmap
            if not image:
                continue
            data = ctypes.string_at(image.contents.data, self.width * 4)
            self.x.XFree(image.contents.data)
            self.x.XFree(image)
            run = 0
            for px in range(0, len(data), 4):
                b, g, r = data[px], data[px + 1], data[px + 2]
                hit = (r > 200 and g < 70 and b < 70) if colour == "red" else \
                      (g > 200 and r < 130 and b < 70)
                run = run + 1 if hit else 0
                if run >= 32:
                    return True
        return False


def wait_for(screen, colour, start, limit=30.0):
    while time.monotonic() - start < limit:
        if screen.shows(colour):
            return (time.monotonic() - start) * 1000.0
        time.sleep(0.002)
    raise RuntimeError(f"no {colour} picture within {limit} s")


def gio(*args):
    subprocess.run(["gio", *args], check=True, stdin=subprocess.DEVNULL)


def open_file(path):
    start = time.monotonic()
    subprocess.Popen(["gio", "open", path], stdin=subprocess.DEVNULL)
    return start


def ours(marker):
    """The processes started for this timing (they carry its environment)."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) == os.getpid():
            continue
        try:
            with open(f"/proc/{entry}/environ", "rb") as env:
                if marker in env.read().split(b"\0"):
                    with open(f"/proc/{entry}/comm") as comm:
                        found.append((int(entry), comm.read().strip()))
        except OSError:
            pass
    return found


def end(marker, name):
    for pid, comm in ours(marker):
        if comm == name:
            os.kill(pid, signal.SIGTERM)
    deadline = time.monotonic() + 10
    while any(comm == name for _, comm in ours(marker)) and time.monotonic() < deadline:
        time.sleep(0.05)


def name_owned(name):
    done = subprocess.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus",
                           "--object-path", "/org/freedesktop/DBus", "--method",
                           "org.freedesktop.DBus.NameHasOwner", name],
                          capture_output=True, text=True, check=True)
    return "true" in done.stdout


def main():
    scratch, runs = sys.argv[1], int(sys.argv[2])
    marker = b"VARNOPI_OPEN_TIMING=" + scratch.encode()
    red, green = os.path.join(scratch, "red.mp4"), os.path.join(scratch, "lime.mp4")
    screen = Screen()
    rows = {k: [] for k in ["program, not running", "program, running",
                            "mpv, not running", "mpv, another running"]}
    for run in range(runs):
        gio("mime", "video/mp4", APP_ID + ".desktop")
        rows["program, not running"].append(wait_for(screen, "red", open_file(red)))
        time.sleep(0.5)
        rows["program, running"].append(wait_for(screen, "green", open_file(green)))
        subprocess.run(["gdbus", "call", "--session", "--dest", MPRIS, "--object-path",
                        "/org/mpris/MediaPlayer2", "--method", "org.mpris.MediaPlayer2.Quit"],
                       check=True, capture_output=True)
        deadline = time.monotonic() + 10
        while (name_owned(APP_ID) or any(c == "varnopi" for _, c in ours(marker))) and \
                time.monotonic() < deadline:
            time.sleep(0.05)
        time.sleep(0.5)

        gio("mime", "video/mp4", "mpv-timing.desktop")
        rows["mpv, not running"].append(wait_for(screen, "red", open_file(red)))
        time.sleep(0.5)
        rows["mpv, another running"].append(wait_for(screen, "green", open_file(green)))
        end(marker, "mpv")
        time.sleep(0.5)
        print(f"run {run + 1}: " + ", ".join(f"{k} {v[-1]:.0f} ms" for k, v in rows.items()),
              flush=True)
    print(f"\ngio open -> first picture, median of {runs} runs:")
    for key, values in rows.items():
        print(f"  {key:24} {statistics.median(values):7.0f} ms"
              f"   (min {min(values):.0f}, max {max(values):.0f})")


if __name__ == "__main__":
    main()
