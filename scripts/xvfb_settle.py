#!/usr/bin/env python3
"""Waits until the program that owns WINDOW has taken in everything the X server had sent it before
this call: it sends the window the window manager's ping (_NET_WM_PING) and waits for the answer,
which the program gives from its event loop once the events queued before the ping are handled.
Twice, so that what handling them posted (repaints, queued calls) has run too. Fails (exit 1) when no
answer comes within LIMIT seconds (default 120; a bound for a failure only) or the window is gone.
Usage: xvfb_settle.py WINDOW [LIMIT]"""
import ctypes
import select
import sys
import time

window = int(sys.argv[1])
limit = float(sys.argv[2]) if len(sys.argv) > 2 else 120.0

x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XPending.argtypes = [ctypes.c_void_p]
x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
x.XConnectionNumber.argtypes = [ctypes.c_void_p]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
x.XSetErrorHandler.argtypes = [ctypes.c_void_p]


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]


class Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]


# A window that went away answers with an error, not a ping: the wait below then fails at its bound
# instead of the process ending on the error.
ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
x.XSetErrorHandler(ERROR_HANDLER)

d = x.XOpenDisplay(None)
if not d:
    sys.exit("xvfb_settle: no display")
root = x.XDefaultRootWindow(d)
protocols = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
ping = x.XInternAtom(d, b"_NET_WM_PING", 0)
# The program answers a ping by sending it to the root window for its listeners.
x.XSelectInput(d, root, (1 << 17) | (1 << 19))  # StructureNotifyMask, SubstructureNotifyMask
deadline = time.time() + limit


def round_trip(mark):
    e = Event()
    e.xclient.type = 33  # ClientMessage
    e.xclient.window = window
    e.xclient.message_type = protocols
    e.xclient.format = 32
    e.xclient.l[0] = ping
    e.xclient.l[1] = mark
    e.xclient.l[2] = window
    x.XSendEvent(d, window, 0, 0, ctypes.byref(e))
    x.XFlush(d)
    got = Event()
    while time.time() < deadline:
        while x.XPending(d):
            x.XNextEvent(d, ctypes.byref(got))
            c = got.xclient
            if got.type == 33 and c.message_type == protocols and c.l[0] == ping and c.l[1] == mark:
                return True
        select.select([x.XConnectionNumber(d)], [], [], 0.1)
    return False


for mark in (1, 2):
    if not round_trip(0x5e771e00 + mark):
        sys.exit("xvfb_settle: the program did not answer its window's ping within %g s" % limit)
x.XCloseDisplay(d)
