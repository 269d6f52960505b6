#!/usr/bin/env bash
# Closing the window during a save ends as soon as a Cancel does, on a real X server. A 30-year,
# four-paddock run (the program held to one processor, so that its save lasts seconds) is cancelled
# with a real click on Cancel as soon as its save has started, and timed from the click until the
# save's temporary file has gone (the save has stopped). A second run is closed as soon as its save
# has started (the window system's close request, as a window manager's close button sends it), and
# timed from the request until the window is no longer shown and until the program has ended: the
# window goes within a second, and the program ends within a second or, on a machine so loaded that
# the Cancel took longer than half a second, within twice the Cancel's time. It stayed shown until
# the save had wound up, then freed its memory piece by piece before it ended. The close leaves no
# workbook and no temporary file. Screenshots go to SHOTS: saving.png (the window during the save it
# is closed in) and closed.png (the screen once the close was asked for).
# A Cancel or a close that reaches the program only after the save has put the workbook in place
# times no save's stop: the run is tried again, three times at most.
# Usage: xvfb_close_timing.sh PROGRAM EXAMPLES_DIR CLIMATE_DIR SHOTS. Exits 77 (skipped) without
# Xvfb, xdotool or ImageMagick.
set -euo pipefail
xvfb_name=xvfb_close_timing
source "$(dirname "$0")/xvfb_window.sh"
rm -f "$shots"/{saving,closed}.png

cp "$climates/ruakura.silo.txt" "$documents/"
sed -e 's|<dt_Start>[^<]*</dt_Start>|<dt_Start>01/01/1986</dt_Start>|' \
    -e 's|<dt_End>[^<]*</dt_End>|<dt_End>31/12/2015</dt_End>|' \
    "$examples/dairy_rotation.ztsx" >"$documents/thirty.ztsx"
program_prefix="taskset -c $(/usr/bin/python3 -c 'import os; print(min(os.sched_getaffinity(0)))')"

# Whether the save of thirty.xlsx runs: its temporary file is there (a shell pattern, no process
# started, so that the timing loops below look often however busy the machine).
saving() {
  compgen -G "$documents/.thirty.xlsx.*" >/dev/null
}
wait_for_save() {
  xvfb_until eval 'saving || ! kill -0 "$app_pid" 2>/dev/null' && saving
}
leftovers() {
  ls -a "$documents" | grep -E '\.xlsx' || true
}
# A pause of a few milliseconds without starting a process: a read that times out on a pipe no one
# writes.
mkfifo "$work/never"
exec 9<>"$work/never"
pause() {
  read -r -t 0.005 -u 9 || true
}
seconds_since() {
  echo "$EPOCHREALTIME $1" | awk '{ printf "%.3f", $1 - $2 }'
}
# A new program with thirty.ztsx loaded, and its run started.
start_and_run() {
  start_program "$work"
  click 76 169  # Load
  load_files '"thirty.ztsx"'
  click 76 381  # Run
}

# Cancel as the save starts, timed until the save has stopped.
cancel_seconds=""
start_and_run
for attempt in 1 2 3; do
  wait_for_save || { fail "the save never started"; finish; }
  from=$EPOCHREALTIME
  xdotool mousemove --window "$window" 194 381 click 1  # Cancel
  while saving; do pause; done
  took=$(seconds_since "$from")
  settle
  if [ -z "$(leftovers)" ]; then
    cancel_seconds=$took
    break
  fi
  echo "$xvfb_name: the save was over before the program took Cancel in; cancelled again on a new run"
  rm -f "$documents"/*.xlsx
  click 76 381  # Run
done
[ -n "$cancel_seconds" ] || { fail "in three runs, Cancel never came during the save"; finish; }
echo "$xvfb_name: Cancel stopped the save in $cancel_seconds s"

# The close as the save starts.
bound=$(echo "$cancel_seconds" | awk '{ b = 2 * $1; printf "%.3f", (b > 1 ? b : 1) }')
closed=""
for attempt in 1 2 3; do
  click 76 381  # Run
  wait_for_save || { fail "the save of the run to close never started"; finish; }
  shot saving
  timing=$(/usr/bin/python3 "$here/xvfb_close_timing.py" "$window" "$app_pid")
  import -window root "$shots/closed.png"
  unmapped=$(echo "$timing" | awk '$1 == "unmapped" { print $2 }')
  ended=$(echo "$timing" | awk '$1 == "ended" { print $2 }')
  xvfb_until_within 120 eval '! kill -0 "$app_pid" 2>/dev/null' || true
  if kill -0 "$app_pid" 2>/dev/null; then
    fail "the program did not end when its window was closed during the save"
    finish
  fi
  app_pid=""
  if [ -z "$(leftovers)" ]; then
    closed=1
    break
  fi
  if [ "$(leftovers)" != thirty.xlsx ]; then
    fail "closing during the save left $(leftovers | tr '\n' ' ')"
    finish
  fi
  echo "$xvfb_name: the save was over before the program took the close in; closed again on a new run"
  rm -f "$documents"/*.xlsx
  start_program "$work"
  click 76 169  # Load
  load_files '"thirty.ztsx"'
done
[ -n "$closed" ] || { fail "in three runs, the close never came during the save"; finish; }
echo "$xvfb_name: closed during the save: the window went in $unmapped s, the program ended in $ended s" \
  "(bound $bound s)"
awk -v u="$unmapped" 'BEGIN { exit !(u != "never" && u <= 1) }' ||
  fail "the window was still shown $unmapped s after the close request"
awk -v e="$ended" -v b="$bound" 'BEGIN { exit !(e != "never" && e <= b) }' ||
  fail "the program ended $ended s after the close request, past $bound s"
finish
