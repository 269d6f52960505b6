#!/usr/bin/env python3
"""Watches the batch window's status line on the X server and, the moment each phase of each file
shows ("Running:" once the days are under way, "Exporting to:", "Saving:"), covers the window with another window, uncovers it
and 0.2 s later compares the window with how it looked just before: a window that answers has
repainted itself. The phases are told apart by the first letters of the status line, in the order
they first appear (blank, then running, exporting, saving). Writes one line per check to RESULTS:
"FILE PHASE MISSES AFTER" (the pixels not repainted outside the status line, the phase seen when
the window was compared). With CANCEL_FILE set, clicks Cancel once that file's export was checked.
Usage: xvfb_phase_watch.py WINDOW COVER FILES RESULTS [CANCEL_FILE]; ends when every file was seen
through its phases, when the window is gone, or after ten minutes."""
import ctypes
import subprocess
import sys
import time

window, cover, files, results = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
cancel_file = int(sys.argv[5]) if len(sys.argv) > 5 else 0

x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XGetImage.restype = ctypes.c_void_p
x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                        ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x.XDestroyImage.argtypes = [ctypes.c_void_p]
x.XMapRaised.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XUnmapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                    ctypes.c_int, ctypes.POINTER(ctypes.c_int),
                                    ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong)]


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_char)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


d = x.XOpenDisplay(None)
root = x.XDefaultRootWindow(d)
ox, oy, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
x.XTranslateCoordinates(d, window, root, 0, 0, ctypes.byref(ox), ctypes.byref(oy), ctypes.byref(child))
ox, oy = ox.value, oy.value


def grab(left, top, width, height):
    """The screen's pixels of a rectangle of the window, one row a bytes object."""
    p = x.XGetImage(d, root, ox + left, oy + top, width, height, 0xFFFFFFFF, 2)  # ZPixmap
    if not p:
        return None
    img = XImage.from_address(p)
    step = img.bits_per_pixel // 8
    rows = [ctypes.string_at(ctypes.addressof(img.data.contents) + r * img.bytes_per_line, width * step)
            for r in range(height)]
    x.XDestroyImage(p)
    return rows


# The window but its status line (262..952 x 369..405), whose text may move on.
STATUS = (262, 369, 690, 37)


def window_pixels():
    return grab(0, 0, 974, 698)


def misses(a, b):
    n = 0
    for r, (ra, rb) in enumerate(zip(a, b)):
        if ra == rb:
            continue
        for c in range(0, len(ra), 4):
            if ra[c:c + 4] != rb[c:c + 4]:
                col = c // 4
                if not (STATUS[0] <= col < STATUS[0] + STATUS[2] and STATUS[1] <= r < STATUS[1] + STATUS[3]):
                    n += 1
    return n


names = {}  # status word -> phase, in the order the phases first show
ORDER = ["blank", "running", "exporting", "saving"]


def phase():
    word = grab(262, 369, 40, 16)
    if word is None:
        return None
    key = b"".join(word)
    if key not in names and len(names) < len(ORDER):
        names[key] = ORDER[len(names)]
    return names.get(key, "other")


out = open(results, "w", buffering=1)
file, last, started = 0, None, time.time()
checked = set()
while time.time() - started < 600 and file <= files:
    p = phase()
    if p is None:
        break
    if p != last:
        if p == "running":
            file += 1
        last = p
        if file >= 1 and p in ("running", "exporting", "saving") and (file, p) not in checked:
            checked.add((file, p))
            # The days, once under way: the read of the file and the set-up of its store before
            # the first day are not checked here.
            if p == "running":
                time.sleep(1.5)
            # "Exporting to:" must show while the sheets are filled, not flash up as the save
            # starts: a quarter of a second later it still shows.
            if p == "exporting":
                time.sleep(0.25)
                if phase() != "exporting":
                    out.write("%d exporting-too-short 0 %s\n" % (file, phase()))
            before = window_pixels()
            x.XMapRaised(d, cover)
            x.XSync(d, 0)
            time.sleep(0.2)
            x.XUnmapWindow(d, cover)
            x.XSync(d, 0)
            time.sleep(0.2)
            after = window_pixels()
            out.write("%d %s %d %s\n" % (file, p, misses(before, after), phase()))
            if p == "saving" and file == files:
                break
            if p == "exporting" and file == cancel_file:
                subprocess.run(["xdotool", "mousemove", "--window", str(window), "194", "381", "click", "1"])
                break
    time.sleep(0.02)
