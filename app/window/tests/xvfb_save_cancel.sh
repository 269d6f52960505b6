#!/usr/bin/env bash
# A 30-year, four-paddock run on a real X server, cancelled while its workbook is saved. While the
# save runs the window must go on answering: covered by another window and uncovered, it has
# repainted itself 0.2 s later; a real click on Cancel then stops the save: no workbook and no
# temporary file is left, the file's status stays empty, the status line says "Cancelled" and the
# second file of the batch never runs. Then a second run is stopped by closing the window (the
# window system's close request) during its save: the program ends, leaving no workbook and no
# temporary file. Screenshots go to SHOTS (saving.png, covered.png, uncovered.png, cancelling.png,
# cancelled.png).
# Usage: xvfb_save_cancel.sh PROGRAM EXAMPLES_DIR CLIMATE_DIR SHOTS. Exits 77 (skipped) without
# Xvfb, xdotool or ImageMagick.
set -euo pipefail
xvfb_name=xvfb_save_cancel
source "$(dirname "$0")/xvfb_window.sh"
rm -f "$shots"/{saving,covered,uncovered,cancelling,cancelled}.png

# The four-paddock rotation over the climate's whole thirty years, twice.
cp "$climates/ruakura.silo.txt" "$documents/"
sed -e 's|<dt_Start>[^<]*</dt_Start>|<dt_Start>01/01/1986</dt_Start>|' \
    -e 's|<dt_End>[^<]*</dt_End>|<dt_End>31/12/2015</dt_End>|' \
    "$examples/dairy_rotation.ztsx" >"$documents/thirty.ztsx"
cp "$documents/thirty.ztsx" "$documents/second.ztsx"
# On one processor, so that the save (one thread a processor) lasts the few seconds this drive
# needs to act during it, whatever the machine.
program_prefix="taskset -c $(/usr/bin/python3 -c 'import os; print(min(os.sched_getaffinity(0)))')"
start_program "$work"

# Waits (up to a few minutes) for the save of thirty.xlsx to start: its temporary file appears.
wait_for_save() {
  for _ in $(seq 3000); do
    ls -a "$documents" | grep -q '^\.thirty\.xlsx\.' && return 0
    kill -0 "$app_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
# What is left of the workbooks: saved ones and temporary files.
leftovers() {
  ls -a "$documents" | grep -E '\.xlsx' || true
}

# Covers the window and takes the cover away again; $1 is the screenshot while covered, $2 the one
# taken 0.2 s after.
cover_and_uncover() {
  xdotool windowmap --sync "$cover" windowraise "$cover"
  sleep 0.3
  shot "$1"
  xdotool windowunmap --sync "$cover"
  sleep 0.2
  shot "$2"
}
# Pixels of the window that differ between two screenshots, the status line left out (its text
# may move on).
repaint_misses() {
  echo $(($(differing 974x360+0+0 "$shots/$1.png" "$shots/$2.png") + \
          $(differing 974x280+0+418 "$shots/$1.png" "$shots/$2.png")))
}

click 76 169  # Load
load_files '"thirty.ztsx" "second.ztsx"'
make_cover
# The check can tell: a program that does not repaint (stopped here) shows the cover's pixels.
shot idle
kill -STOP "$app_pid"
cover_and_uncover stopped-covered stopped-uncovered
kill -CONT "$app_pid"
[ "$(repaint_misses idle stopped-uncovered)" -gt 10000 ] ||
  fail "the X server repaints for the program: the repaint check below could not fail"
sleep 0.5
rm -f "$shots"/stopped-*.png "$shots/idle.png"

click 76 381  # Run
wait_for_save || fail "the save never started"
sleep 0.3
shot saving
cover_and_uncover covered uncovered
saving=$(ls -a "$documents" | grep -c '^\.thirty\.xlsx\.' || true)
# Cancel at once: the screenshots are compared afterwards, which on a busy machine takes longer
# than what is left of the save.
click 194 381 0  # Cancel
# The save stops at its next row or piece of a sheet; while it winds up the status line says the
# save is being cancelled (it read "Saving:" before).
shot cancelling
[ "$saving" -eq 1 ] || fail "the save was over before the window was uncovered; nothing was measured"
# Everything but the status line, whose text may have moved on.
changed=$(repaint_misses saving uncovered)
[ "$changed" -eq 0 ] || fail "0.2 s after being uncovered during the save, $changed pixels were not repainted"
if [ -n "$(leftovers)" ]; then
  changed=$(differing 690x36+262+370 "$shots/saving.png" "$shots/cancelling.png")
  [ "$changed" -gt 100 ] || fail "the status line did not change while the cancelled save wound up"
fi
for _ in $(seq 100); do
  [ -z "$(leftovers)" ] && break
  sleep 0.1
done
sleep 1
shot cancelled
[ -z "$(leftovers)" ] || fail "a cancelled save left $(leftovers | tr '\n' ' ')"
sleep 2
[ -z "$(leftovers)" ] || fail "the batch went on after Cancel: $(leftovers | tr '\n' ' ')"
# The Run button works again: the batch has ended.
click 76 381  # Run
wait_for_save || fail "the second run's save never started"

# The window system asks the window to close during the save (as a window manager's close button
# does): the save stops and the program ends.
/usr/bin/python3 - "$window" <<'PY'
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
d = x.XOpenDisplay(None)
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]
class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]
e = Event()
e.xclient.type = 33  # ClientMessage
e.xclient.window = int(sys.argv[1])
e.xclient.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
e.xclient.format = 32
e.xclient.l[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
x.XSendEvent(d, int(sys.argv[1]), 0, 0, ctypes.byref(e))
x.XFlush(d)
x.XCloseDisplay(d)
PY
for _ in $(seq 100); do
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$app_pid" 2>/dev/null; then
  fail "the program did not end when its window was closed during the save"
else
  app_pid=""
fi
[ -z "$(leftovers)" ] || fail "closing during the save left $(leftovers | tr '\n' ' ')"
kill "$cover_pid" 2>/dev/null || true
finish
