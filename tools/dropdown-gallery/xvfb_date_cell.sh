#!/usr/bin/env bash
# The gallery's grid of cell editors on a real X server, used as a person would: the grid scrolled
# to the date column with real clicks on its scroll arrow, the date cell clicked twice (selected,
# then edited), a real click on the editor's drop button opens the calendar, a click on the 18th
# picks it, Enter ends the edit. The cell must show the picked day, and the gallery must report
# the edit ("edDateEdit: 18/01/2023"). A screenshot of the screen is kept.
# Usage: xvfb_date_cell.sh GALLERY SCREENSHOT. Exits 77 (skipped) without Xvfb, xdotool or
# ImageMagick's import.
set -euo pipefail
gallery=$(realpath "$1")
screenshot=$(realpath -m "$2")

xvfb_name=xvfb_date_cell
source "$(dirname "$0")/../../scripts/xvfb.sh"

# Tall enough for the whole gallery.
xvfb_start 1280x1280x24

# The gallery's cells are written with day/month/year dates.
export LC_ALL=C
unset QT_QPA_PLATFORM
"$gallery" >"$work/gallery.log" 2>&1 &
app_pid=$!

xvfb_window "Drop-down gallery" "$work/gallery.log"
# Waits until the program has taken in all the input sent so far (see scripts/xvfb.sh), instead of
# a fixed pause; the drive fails when it stops answering for two minutes.
settle() {
  xvfb_settle "$window" || { echo "$xvfb_name: the program stopped answering its window"; exit 1; }
}
settle

# Points of the window's client area (no window manager, so no frame). The gallery tells where the
# grid of cell editors sits ("at|Grid cell editors|left|top|width|height"): its data row is the
# second of 22 pixels, its horizontal scroll bar's right arrow in the bottom right corner.
IFS='|' read -r _ _ gx gy gw gh < <(grep -m1 "^at|Grid cell editors|" "$work/gallery.log")
if [ -z "${gy:-}" ]; then
  echo "xvfb_date_cell: the gallery did not tell where its grid of cell editors is"
  kill "$app_pid" 2>/dev/null || true
  exit 1
fi
row=$((gy + 22 + 11))
click() {
  xdotool mousemove --window "$window" "$1" "$2" click 1
  settle
}
for _ in 1 2 3 4 5 6; do click $((gx + gw - 10)) $((gy + gh - 10)) 0.2; done  # the date column comes first in view
click $((gx + 62)) "$row" 0.5                                                   # select the date cell
click $((gx + 62)) "$row" 0.8                                                   # and edit it
click $((gx + 114)) "$row" 0.8                                                  # the editor's drop button opens the calendar

# The calendar opens above the cell: a window of its own. The 18th of January 2023 is a Wednesday,
# in the calendar's fourth week row.
calendar=$(xdotool search --onlyvisible --name "" 2>/dev/null | grep -v "^$window$" | tail -1) || true
status=0
if [ -z "$calendar" ]; then
  echo "xvfb_date_cell: no calendar opened"
  status=1
else
  eval "$(xdotool getwindowgeometry --shell "$calendar")"
  # The day cells: columns of 26 pixels from x 6, week rows of 17 pixels from y 40 (below the month
  # and the day names); Wednesday is the third column, the 18th in the fourth row.
  xdotool mousemove $((X + 6 + 2 * 26 + 13)) $((Y + 40 + 3 * 17 + 8)) click 1
  settle
  xdotool key Return
  settle
fi
import -window root "$screenshot"

xvfb_until_within 120 grep -q "^edDateEdit: 18/01/2023$" "$work/gallery.log" || true
if ! grep -q "^edDateEdit: 18/01/2023$" "$work/gallery.log"; then
  echo "xvfb_date_cell: the picked day did not land in the cell"
  status=1
fi
if ! kill -0 "$app_pid" 2>/dev/null; then
  echo "xvfb_date_cell: the gallery ended on its own"
  status=1
fi
[ "$status" -ne 0 ] && cat "$work/gallery.log"
echo "xvfb_date_cell: screenshot $screenshot"
exit "$status"
