#!/usr/bin/env bash
# The grid-marks grid on a real X server, as a person sees it: the pointer is moved onto the first
# link (a real pointer move), which must report the anchor and underline it; then a screenshot of
# the screen is taken and must show the marks in their colours: the red zigzag of the error
# marker, the yellow bars of the modified rows, the blue of the filter-type images and the search
# bar's arrows, and nowhere the magenta that the glyphs leave out. A real click on the filter-type
# button of the filter-edit row then opens its menu, whose items show the filter-type images (a
# second screenshot, beside the first with "-menu").
# Usage: xvfb_grid_marks.sh GRID_MARKS SCREENSHOT. Exits 77 (skipped) without Xvfb, xdotool or
# ImageMagick's import.
set -euo pipefail
program=$(realpath "$1")
screenshot=$(realpath -m "$2")

xvfb_name=xvfb_grid_marks
source "$(dirname "$0")/../../scripts/xvfb.sh"
for tool in convert; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$xvfb_name: $tool is not installed; skipped"
    exit 77
  fi
done

xvfb_start 720x420x24

export LC_ALL=C
unset QT_QPA_PLATFORM
"$program" >"$work/marks.log" 2>&1 &
app_pid=$!

xvfb_window "Grid marks" "$work/marks.log"
# The program writes its points once the window is shown.
for _ in $(seq 50); do grep -q "^filter " "$work/marks.log" && break; sleep 0.1; done
sleep 1

read -r _ link_x link_y < <(grep "^link " "$work/marks.log")
# Two steps, so the grid sees the pointer arrive over the cell and then on the link.
xdotool mousemove --window "$window" "$link_x" $((link_y - 30))
sleep 0.3
xdotool mousemove --window "$window" "$link_x" "$link_y"
sleep 1
import -window root "$screenshot"

status=0
if ! grep -q "^anchor first$" "$work/marks.log"; then
  echo "$xvfb_name: the pointer on the link did not enter it"
  status=1
fi
# Pixels of one exact colour in the screenshot.
count() { convert "$screenshot" -alpha off -fill black +opaque "$1" -fill white -opaque "$1" -format "%[fx:int(mean*w*h+0.5)]" info:; }
red=$(count "#FF0000")
yellow=$(count "#FFFF00")
blue=$(count "#0046AA")
magenta=$(count "#FF00FF")
echo "$xvfb_name: red $red, yellow $yellow, blue $blue, magenta $magenta"
[ "$red" -ge 10 ] || { echo "$xvfb_name: no error marker"; status=1; }
[ "$yellow" -ge 80 ] || { echo "$xvfb_name: no modified-row markers"; status=1; }
[ "$blue" -ge 30 ] || { echo "$xvfb_name: no filter-type images or search glyphs"; status=1; }
[ "$magenta" -eq 0 ] || { echo "$xvfb_name: a glyph's key colour shows"; status=1; }
# The filter-type button of the filter-edit row opens the menu of filter types, each with its image.
read -r _ filter_x filter_y < <(grep "^filter " "$work/marks.log")
xdotool mousemove --window "$window" "$filter_x" "$filter_y" click 1
sleep 1
menu_shot="${screenshot%.png}-menu.png"
import -window root "$menu_shot"
xdotool key Escape
menu_blue=$(screenshot="$menu_shot" count "#0046AA")
echo "$xvfb_name: the menu's screenshot $menu_shot, blue $menu_blue"
[ "$menu_blue" -ge $((blue + 60)) ] || { echo "$xvfb_name: the filter menu shows no images"; status=1; }
if ! kill -0 "$app_pid" 2>/dev/null; then
  echo "$xvfb_name: the program ended on its own"
  status=1
fi
[ "$status" -ne 0 ] && cat "$work/marks.log"
echo "$xvfb_name: screenshot $screenshot"
exit "$status"
