#!/usr/bin/env python3
"""Asks the program PID that owns WINDOW to close it, as a window manager's close button does (the
window system's close request, WM_DELETE_WINDOW), and tells how long after the request the window
was no longer shown and the program had ended: "unmapped SECONDS" and "ended SECONDS", each on a
line of its own, timed from the moment the request was sent (so the start of this script is not
counted). Both are waited for, LIMIT seconds at the most (default 120; a bound for a failure
only), and "never" stands for the seconds of one that did not come.
Usage: xvfb_close_timing.py WINDOW PID [LIMIT]"""
import ctypes
import sys
import time

window = int(sys.argv[1])
pid = int(sys.argv[2])
limit = float(sys.argv[3]) if len(sys.argv) > 3 else 120.0

x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_void_p]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
x.XSetErrorHandler.argtypes = [ctypes.c_void_p]


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]


class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]


class WindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


# A window that went with its program answers with an error: it counts as no longer shown.
ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
x.XSetErrorHandler(ERROR_HANDLER)

d = x.XOpenDisplay(None)
if not d:
    sys.exit("xvfb_close_timing: no display")


def shown():
    a = WindowAttributes()
    return x.XGetWindowAttributes(d, window, ctypes.byref(a)) != 0 and a.map_state == 2  # IsViewable


def ended():
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] in ("Z", "X")
    except OSError:
        return True


e = Event()
e.xclient.type = 33  # ClientMessage
e.xclient.window = window
e.xclient.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
e.xclient.format = 32
e.xclient.l[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
x.XSendEvent(d, window, 0, 0, ctypes.byref(e))
x.XSync(d, 0)
sent = time.monotonic()
unmapped = gone = None
while time.monotonic() - sent < limit and gone is None:
    now = time.monotonic() - sent
    if unmapped is None and not shown():
        unmapped = now
    if ended():
        gone = now
        if unmapped is None:
            unmapped = now
        break
    time.sleep(0.002)
x.XCloseDisplay(d)
print("unmapped %s" % ("never" if unmapped is None else "%.3f" % unmapped))
print("ended %s" % ("never" if gone is None else "%.3f" % gone))
