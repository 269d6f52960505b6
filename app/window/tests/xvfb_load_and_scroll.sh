#!/usr/bin/env bash
# Forty files loaded and scrolled on a real X server, with a real pointer and wheel:
# - while they load (each read with its 30-year climate) the window is covered by another window
#   and uncovered, and it repaints itself before the load is over (the Load dialog's picture is not
#   left on it either), and the status line has counted on;
# - a wheel notch over the list (its scroll bar too) scrolls it three rows, whether the list has the
#   focus or not (after Load the button has it), and a notch back scrolls it back;
# - dragging the scroll bar's thumb moves the rows while the button is held, and releasing it
#   leaves them there.
# Screenshots go to SHOTS: idle.png, loading-before.png, loading-after.png, loaded.png, wheel-*.png,
# dragging.png, dragged.png.
# Usage: xvfb_load_and_scroll.sh PROGRAM EXAMPLES_DIR CLIMATE_DIR SHOTS. Exits 77 (skipped)
# without Xvfb, xdotool or ImageMagick.
set -euo pipefail
xvfb_name=xvfb_load_and_scroll
source "$(dirname "$0")/xvfb_window.sh"
rm -f "$shots"/*.png

farms 40 "$climates/ruakura.silo.txt"
start_program "$work"
make_cover

# The window but the status line and the list (whose rows come in as the files are read).
panel="974x368+0+0"
status="690x36+262+370"
# Eight whole rows of the list, from the number column to the model column (a click in the status
# column marks the cell clicked), N rows further down.
rows() { echo "790x176+0+$((433 + 22 * ${1:-0}))"; }
# How many pixels of the rows differ between A and B, with B's rows taken N rows lower.
rows_moved() {
  convert "$1" -crop "$(rows)" +repage "$work/rows-a.png"
  convert "$2" -crop "$(rows "$3")" +repage "$work/rows-b.png"
  compare -metric AE "$work/rows-a.png" "$work/rows-b.png" null: 2>&1 || true
}
away() {
  xdotool mousemove --window "$window" 600 200
  settle
}
# notch BUTTON [X Y]: a wheel notch over the list (4 away from the user, 5 towards; over its rows
# unless a point is given), then away.
notch() {
  xdotool mousemove --window "$window" "${2:-500}" "${3:-560}"
  settle
  xdotool click "$1"
  away
}

shot idle
# ---- the window answers while the files load ----
click 76 169  # Load
# Not load_files: the window is checked while the files are read.
answer_dialog "^Open$" "$names"
shot loading-before
cover_up
xdotool windowunmap --sync "$cover"
# Shot again until the window but its status line is as before (repainted) and the status line has
# counted on, as long as the files are being read: the status line then says so (five minutes at
# most). The checks hold only if the last shot was still taken during the load.
deadline=$((SECONDS + 300))
while true; do
  shot loading-after
  loading=$(differing "$status" "$shots/idle.png" "$shots/loading-after.png")
  repaint=$(differing "$panel" "$shots/loading-before.png" "$shots/loading-after.png")
  counted=$(differing "$status" "$shots/loading-before.png" "$shots/loading-after.png")
  { [ "$repaint" -eq 0 ] && [ "$counted" -gt 0 ]; } || [ "$loading" -eq 0 ] || [ "$SECONDS" -ge "$deadline" ] &&
    break
done
# A deadline in time, not in tries: each screenshot takes longer on a busy machine.
deadline=$((SECONDS + 300))
while [ "$SECONDS" -lt "$deadline" ]; do
  shot loaded
  [ "$(differing "$status" "$shots/idle.png" "$shots/loaded.png")" -eq 0 ] && break
  sleep 0.1
done
[ "$loading" -gt 0 ] || fail "the load was over before the window had repainted and the status line counted on"
[ "$repaint" -eq 0 ] || fail "uncovered during the load, $repaint pixels were not repainted"
[ "$counted" -gt 0 ] || fail "the status line did not count on while the files were read"
[ "$(differing "$status" "$shots/idle.png" "$shots/loaded.png")" -eq 0 ] || fail "the status line still shows the load"

# ---- the wheel over the list: three rows a notch, with the focus elsewhere or on the list ----
notch 5
shot wheel-down
[ "$(rows_moved "$shots/wheel-down.png" "$shots/loaded.png" 3)" -eq 0 ] ||
  fail "a notch over the list (its focus elsewhere) did not scroll it three rows"
click 870 560  # the list takes the focus
away
shot focused
notch 5
shot wheel-focused
[ "$(rows_moved "$shots/wheel-focused.png" "$shots/focused.png" 3)" -eq 0 ] ||
  fail "a notch over the list that has the focus did not scroll it three rows"
notch 4
notch 4
shot wheel-back
[ "$(rows_moved "$shots/loaded.png" "$shots/wheel-back.png" 0)" -eq 0 ] ||
  fail "two notches back did not bring the list back to its first rows"
notch 5 963 600  # over the scroll bar
shot wheel-bar
[ "$(rows_moved "$shots/wheel-bar.png" "$shots/wheel-back.png" 3)" -eq 0 ] ||
  fail "a notch over the list's scroll bar did not scroll it three rows"
notch 4 963 600

# ---- the thumb: the rows follow it while it is dragged ----
xdotool mousemove --window "$window" 963 436 mousedown 1
settle
xdotool mousemove --window "$window" 963 480
settle
xdotool mousemove --window "$window" 963 520
shot_steady dragging
xdotool mouseup 1
away
shot dragged
changed=$(rows_moved "$shots/dragging.png" "$shots/loaded.png" 0)
[ "$changed" -gt 1000 ] || fail "the rows did not move while the thumb was dragged ($changed pixels changed)"
changed=$(rows_moved "$shots/dragging.png" "$shots/dragged.png" 0)
[ "$changed" -eq 0 ] || fail "releasing the thumb moved the rows again ($changed pixels changed)"
kill "$cover_pid" 2>/dev/null || true
finish
