#!/usr/bin/env bash
# Two hundred files, each read with its 30-year climate, loaded on a real X server, and stopped
# part way by a real click on Cancel, then by the window system's close request:
# - after Cancel the program spends less than a second of processor time on the load before it
#   answers the click, and the load is over then: a click on Load right after opens the dialog
#   (during a load it does nothing); the status line is not blank (it says "Cancelled");
# - closed during a load, the program ends, within a second of processor time after the request.
# - a file of 120 MB (a million elements before its farm, seconds to read) between two small ones:
#   Cancel clicked once the program has read 16 MB past the start of the load is answered inside
#   that file's read, within a second of processor time (Load opens its dialog by then).
# Processor time, not wall time: on a loaded machine the wall time stretches, the program's own
# work does not. A whole load of the list takes many seconds of it.
# Screenshots go to SHOTS: loading.png (before Cancel), cancelled.png (the list after it).
# Usage: xvfb_load_cancel.sh PROGRAM EXAMPLES_DIR CLIMATE_DIR SHOTS. Exits 77 (skipped) without
# Xvfb, xdotool or ImageMagick.
set -euo pipefail
xvfb_name=xvfb_load_cancel
source "$(dirname "$0")/xvfb_window.sh"
rm -f "$shots"/*.png

farms 200 "$climates/ruakura.silo.txt"
start_program "$work"

# The program's processor time so far, in seconds.
cpu_seconds() {
  awk -v hz="$(getconf CLK_TCK)" '{ printf "%.2f\n", ($14 + $15) / hz }' "/proc/$app_pid/stat"
}
# Whether A - B is under LIMIT seconds.
under() {
  awk -v a="$1" -v b="$2" -v limit="$3" 'BEGIN { exit !(a - b < limit) }'
}
# Loads the list and waits until its reading has begun: the status line counts the files.
start_loading() {
  click 76 169  # Load
  answer_dialog "^Open$" "$names"
  xvfb_until eval '! status_blank' || fail "the status line never showed the load"
}

# ---- Cancel ----
start_loading
shot loading
before=$(cpu_seconds)
click 194 381  # Cancel
after=$(cpu_seconds)
xdotool mousemove --window "$window" 76 169 click 1  # Load: the dialog opens only once the load is over
if xvfb_until_within 120 shown "^Open$"; then
  dialog=$(find_window "^Open$")
  xdotool windowfocus --sync "$dialog" key Escape
  xvfb_until_within 120 eval '! shown "^Open$"' || fail "the Load dialog did not close on Escape"
  settle
else
  fail "Load did nothing after Cancel: the load went on"
fi
under "$after" "$before" 1 || fail "the program spent $after - $before s of processor time before it answered Cancel"
shot cancelled
status_blank && fail "the status line is blank after a cancelled load"

# ---- Cancel inside a large file's read ----
click 76 241  # Clear
pad="<Pad a=\"$(printf 'x%.0s' $(seq 88))\"/>"
awk -v pad="$pad" '/<QXsim>/ && !done { for (i = 0; i < 1200000; i++) print pad; done = 1 } { print }' \
  "$examples/dairy_farm.ztsx" >"$documents/large.ztsx"
# The bytes the program has read so far, from files and pipes.
read_bytes() {
  awk '$1 == "rchar:" { print $2 }' "/proc/$app_pid/io"
}
from=$(read_bytes)
click 76 169  # Load
answer_dialog "^Open$" '"farm001.ztsx" "large.ztsx" "farm002.ztsx"'
xvfb_until eval '[ "$(read_bytes)" -ge $((from + 16 * 1024 * 1024)) ]' ||
  fail "the program never read 16 MB of the large file"
before=$(cpu_seconds)
click 194 381  # Cancel
xdotool mousemove --window "$window" 76 169 click 1  # Load: the dialog opens only once the load is over
xvfb_until_within 120 shown "^Open$" || fail "Load did nothing after Cancel: the large file's read went on"
after=$(cpu_seconds)
dialog=$(find_window "^Open$")
xdotool windowfocus --sync "$dialog" key Escape
xvfb_until_within 120 eval '! shown "^Open$"' || fail "the Load dialog did not close on Escape"
settle
under "$after" "$before" 1 ||
  fail "the program spent $after - $before s of processor time before it answered Cancel inside the large file"

# ---- closing the window ----
click 76 241  # Clear
start_loading
before=$(cpu_seconds)
xvfb_close "$window"
# Its processor time read every tenth of a second while it lives: the last reading falls short of
# its end by that much at most.
last=$before
ended() {
  local now
  now=$(cpu_seconds 2>/dev/null) || return 0
  last=$now
  return 1
}
if xvfb_until ended; then
  app_pid=""
  under "$last" "$before" 1 || fail "closed during the load, the program spent $last - $before s of processor time before it ended"
else
  fail "the program did not end after the close request"
fi
finish
