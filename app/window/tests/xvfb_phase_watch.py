#!/usr/bin/env python3
"""Watches the batch window's status line on the X server and, the moment each phase of each file
shows ("Running:", "Exporting to:", "Saving:"), covers the window with another window until the
cover is on the screen, uncovers it and watches the window until it has repainted itself as it
looked just before or the phase has ended: a window that answers repaints while the phase lasts,
however slowly a loaded machine runs it. The phases are told apart by the first letters of the
status line, in the order they first appear (blank, then running, exporting, saving); RESULTS.watching
is written once the blank status line is known, and the drive starts the batch only then. Writes
one line per check to RESULTS: "FILE PHASE MISSES AFTER" (the pixels not repainted outside the
status line, the phase the status line showed when the window was last compared). With CANCEL_FILE
set, clicks Cancel once that file's export was checked.
Usage: xvfb_phase_watch.py WINDOW COVER FILES RESULTS [CANCEL_FILE]; ends when every file was seen
through its phases, when the window is gone, or after twenty-five minutes (bounds for a failure only)."""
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


def phase(learn=True):
    """The phase the status line shows; with learn, a word not seen before names the next phase
    (not while the window may still show the cover's pixels: then "other")."""
    word = grab(262, 369, 40, 16)
    if word is None:
        return None
    key = b"".join(word)
    if learn and key not in names and len(names) < len(ORDER):
        names[key] = ORDER[len(names)]
    return names.get(key, "other")


def covered(before):
    """Whether the cover shows where the window was (most of its rows changed)."""
    now = window_pixels()
    return now is None or sum(ra != rb for ra, rb in zip(before, now)) > 600


out = open(results, "w", buffering=1)
file, last, started = 0, None, time.time()
checked = set()
phase()
open(results + ".watching", "w").close()
while time.time() - started < 1500 and file <= files:
    p = phase()
    if p is None:
        break
    if p != last:
        if p == "running":
            file += 1
        last = p
        if file >= 1 and p in ("running", "exporting", "saving") and (file, p) not in checked:
            checked.add((file, p))
            before = window_pixels()
            x.XMapRaised(d, cover)
            x.XSync(d, 0)
            # The cover's own program paints it: on the screen once most of the window changed.
            waited = time.time()
            while not covered(before) and time.time() - waited < 120:
                time.sleep(0.02)
            x.XUnmapWindow(d, cover)
            x.XSync(d, 0)
            # Repainted while the phase lasts ("Exporting to:" too, which must show while the
            # sheets are filled, not flash up as the save starts), or the phase is over first.
            waited = time.time()
            while True:
                now = phase(learn=False)
                after = window_pixels()
                left = misses(before, after) if after is not None else -1
                if left == 0 and now == "other":
                    # The word was read while the cover's pixels still stood on it, and the
                    # window repainted it before its pixels were read: read it again.
                    now = phase(learn=False)
                if left <= 0 or now not in (p, "other") or time.time() - waited > 120:
                    break
                time.sleep(0.02)
            out.write("%d %s %d %s\n" % (file, p, left, now))
            if p == "saving" and file == files:
                break
            if p == "exporting" and file == cancel_file:
                subprocess.run(["xdotool", "mousemove", "--window", str(window), "194", "381", "click", "1"])
                break
    time.sleep(0.02)
