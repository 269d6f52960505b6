#!/usr/bin/env bash
# Every drop-down of the gallery on one real X server and one start of the gallery, used as a
# person would: a real click on each drop button opens the pop-up (a screenshot of the screen is
# kept), a click on a row or item of the pop-up chooses it, and keys move the choice before Esc
# (which brings back the value the pop-up opened with) and Enter (which keeps the new one). The
# gallery tells where each drop-down sits ("at|name|left|top|width|height") and what each closing
# left ("name|kept|value", "name|cancelled|value"); every closing is checked against that report.
# Usage: xvfb_drop_downs.sh GALLERY SCREENSHOT_FOLDER. Exits 77 (skipped) without Xvfb, xdotool or
# ImageMagick's import and convert.
set -euo pipefail
gallery=$(realpath "$1")
shots=$(realpath -m "$2")

xvfb_name=xvfb_drop_downs
source "$(dirname "$0")/../../scripts/xvfb.sh"
if ! command -v convert >/dev/null 2>&1; then
  echo "$xvfb_name: convert is not installed; skipped"
  exit 77
fi

# Tall enough for the whole gallery and a pop-up below its last row.
xvfb_start 1280x1600x24
mkdir -p "$shots"
rm -f "$shots"/*.png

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

declare -A EX EY EW EH
while IFS='|' read -r tag name left top width height; do
  [ "$tag" = at ] || continue
  EX[$name]=$left EY[$name]=$top EW[$name]=$width EH[$name]=$height
done <"$work/gallery.log"

failures=0
fail() {
  echo "xvfb_drop_downs: $*"
  failures=$((failures + 1))
}

# The pop-up now shown: the newest visible window that is not the gallery's; PX PY PW PH.
popup() {
  local id
  id=$(xdotool search --onlyvisible --name "" 2>/dev/null | grep -v "^$window$" | tail -1) || true
  [ -n "$id" ] || return 1
  eval "$(xdotool getwindowgeometry --shell "$id")"
  PX=$X PY=$Y PW=$WIDTH PH=$HEIGHT
}

# A real click on the drop button of the named drop-down; the pop-up's geometry follows. The
# button sits at the edit's right edge.
open() {
  local name=$1
  xdotool mousemove --window "$window" $((EX[$name] + EW[$name] - 9)) $((EY[$name] + EH[$name] / 2)) click 1
  settle
  if ! popup; then
    fail "$name: no pop-up opened"
    return 1
  fi
}

# A click at a point of the open pop-up.
at() {
  xdotool mousemove $((PX + $1)) $((PY + $2)) click 1
  settle
}

keys() {
  for k in "$@"; do
    xdotool key "$k"
    settle
  done
  settle
}

shot() { import -window root "$shots/$1.png"; }

# How many pixels of a screenshot's rectangle (WIDTH HEIGHT LEFT TOP) have exactly COLOUR.
pixels() {
  convert "$1" -crop "$2x$3+$4+$5" +repage -alpha off -fill black +opaque "$6" -fill white -opaque "$6" \
    -format "%[fx:round(mean*w*h)]" info:
}

# The last closing the named drop-down told must be OUTCOME|VALUE.
expect() {
  local name=$1 want=$2 line
  line=$(grep "^$name|" "$work/gallery.log" | tail -1) || true
  [ "$line" = "$name|$want" ] || fail "$name: expected '$want', the gallery told '${line#*|}'"
}

# Each drop-down: opened by a click on its drop button (and looked at), a row or item chosen with
# the mouse, then a key move undone by Esc, then a key move kept by Enter. The points inside a
# pop-up are its client coordinates (no window manager, so no frame).

# A control drop-down: a list of seasons (items 13 pixels high) under the header "Pick a season";
# its third item.
open Control && shot control && at 40 57
expect Control "kept|Winter"
open Control && keys Escape
expect Control "cancelled|Winter"
open Control && keys Return
expect Control "kept|Winter"

# The track bar (0 to 20 at 5): a click right of the thumb pages by 4; Esc brings back the value
# the pop-up opened with.
open "Track bar" && shot track-bar && at $((PW - 20)) 20 && keys Return
expect "Track bar" "kept|9"
open "Track bar" && at $((PW - 20)) 20 && keys Escape
expect "Track bar" "cancelled|9"

# The memo: a click into its text, a line typed after the last one; Esc brings back the whole text,
# F4 keeps it (Enter breaks a line in the memo).
open Memo && shot memo && at 60 30 && keys ctrl+End L i m e Return R y e Escape
expect Memo "cancelled|Paddock notes / Resown in autumn"
open Memo && at 60 30 && keys ctrl+End L i m e Return R y e F4
expect Memo "kept|Paddock notes / Resown in autumn / Lime / Rye"

# The detail drop-down (rows of 36 pixels below the header): its first opening shows the rows, and
# a click on the third chooses it.
open Detail && shot detail && at 60 $((1 + 22 + 2 + 2 * 36 + 18))
expect Detail "kept|Paddock 3"
open Detail && keys Up Escape
expect Detail "cancelled|Paddock 3"
open Detail && keys Up Return
expect Detail "kept|Paddock 2"

# The multi-column drop-down: its second row.
open Multi-column && shot multi-column && at 60 80
expect Multi-column "kept|Paddock 2"
open Multi-column && keys Down Escape
expect Multi-column "cancelled|Paddock 2"
open Multi-column && keys Down Return
expect Multi-column "kept|Paddock 3"

# The colour list: taller than its pop-up, so it scrolls; the wheel brings White, the last colour,
# into view and a click chooses it.
open "Colour list" && shot colour-list
xdotool mousemove $((PX + 40)) $((PY + 40)) click --repeat 16 --delay 60 5
settle
at 40 $((PH - 14))
expect "Colour list" "kept|White"
open "Colour list" && keys Up Escape
expect "Colour list" "cancelled|White"
open "Colour list" && keys Up Return
expect "Colour list" "kept|Aqua"

# The colour palette: its first box.
open "Colour palette" && shot colour-palette && at 10 10
expect "Colour palette" "kept|#FFFFFF"
open "Colour palette" && keys Right Escape
expect "Colour palette" "cancelled|#FFFFFF"
open "Colour palette" && keys Right Return
expect "Colour palette" "kept|#000000"

# The colour cube: its centre cell; Esc and Enter keep what it has.
open "Colour cube" && shot colour-cube && at 91 80
expect "Colour cube" "kept|#FFFFFF"
open "Colour cube" && keys Escape
expect "Colour cube" "cancelled|#FFFFFF"
open "Colour cube" && keys Return
expect "Colour cube" "kept|#FFFFFF"

# The spectrum: a click near its left edge half-way down, a red.
open "Colour spectrum" && shot colour-spectrum && at 14 75
expect "Colour spectrum" "kept|#FF1800"
open "Colour spectrum" && keys Escape
expect "Colour spectrum" "cancelled|#FF1800"
open "Colour spectrum" && keys Return
expect "Colour spectrum" "kept|#FF1800"

# The image picker: three images in a row below the pop-up's header strip; a click on the first.
open Image && shot image && at 14 37
expect Image "kept|image 0"
open Image && keys Right Escape
expect Image "cancelled|image 0"
open Image && keys Right Return
expect Image "kept|image 1"

# The image list a little shorter than its pop-up (images right of their captions): at the
# opening the first image, and once the wheel has scrolled to the end the last image, show as many
# pixels of their colour as the edit's picture of the first image: no scroll bar covers them. A
# click on the last image chooses it.
open "Image list" && shot image-list
eval "$(xdotool getwindowgeometry --shell "$window")"
n="Image list"
whole=$(pixels "$shots/image-list.png" "${EW[$n]}" "${EH[$n]}" $((X + EX[$n])) $((Y + EY[$n])) "rgb(200,40,40)")
first=$(pixels "$shots/image-list.png" "$PW" "$PH" "$PX" "$PY" "rgb(200,40,40)")
[ "$whole" -gt 100 ] || fail "Image list: the edit shows no whole first image ($whole pixels)"
[ "$first" = "$whole" ] || fail "Image list: the first image shows $first of its $whole pixels"
xdotool mousemove $((PX + 20)) $((PY + 60)) click --repeat 8 --delay 60 5
settle
shot image-list-end
last=$(pixels "$shots/image-list-end.png" "$PW" "$PH" "$PX" "$PY" "rgb(0,170,170)")
[ "$last" = "$whole" ] || fail "Image list: the last image shows $last of its $whole pixels"
at 20 $((PH - 1 - 22 - 2 - 12))
expect "Image list" "kept|image 5"
open "Image list" && keys Up Escape
expect "Image list" "cancelled|image 5"
open "Image list" && keys Up Return
expect "Image list" "kept|image 4"

# In an open short list, a click on the second item chooses it; Up with Esc brings it back, Up
# with Enter keeps the first.
choose_second() {
  at 20 $((1 + 22 + 2 + 24 + 12))
  expect "$1" "kept|image 1"
  open "$1" && keys Up Escape
  expect "$1" "cancelled|image 1"
  open "$1" && keys Up Return
  expect "$1" "kept|image 0"
}

# The short list (four images right of their captions, the pop-up sized to them): its first image
# shows whole. The footer's size grip dragged 30 pixels up makes the pop-up shorter; reopened, it
# keeps that height and widens by the vertical bar it now needs, so the first image still shows
# whole beside the bar.
n="Short list"
open "$n" && shot short-list
eval "$(xdotool getwindowgeometry --shell "$window")"
whole=$(pixels "$shots/short-list.png" "${EW[$n]}" "${EH[$n]}" $((X + EX[$n])) $((Y + EY[$n])) "rgb(200,40,40)")
first=$(pixels "$shots/short-list.png" "$PW" "$PH" "$PX" "$PY" "rgb(200,40,40)")
[ "$whole" -gt 100 ] || fail "$n: the edit shows no whole first image ($whole pixels)"
[ "$first" = "$whole" ] || fail "$n: the first image shows $first of its $whole pixels"
w0=$PW h0=$PH
xdotool mousemove $((PX + PW - 4)) $((PY + PH - 4)) mousedown 1
settle
xdotool mousemove $((PX + PW - 4)) $((PY + PH - 20))
settle
xdotool mousemove $((PX + PW - 4)) $((PY + PH - 34)) mouseup 1
settle
popup && shot short-list-resized
[ "$PH" -eq $((h0 - 30)) ] || fail "$n: the grip left the pop-up ${PH} high, not $((h0 - 30))"
keys Escape
expect "$n" "cancelled|image 0"
open "$n" && shot short-list-reopened
[ "$PH" -eq $((h0 - 30)) ] || fail "$n: reopened ${PH} high, not the $((h0 - 30)) the user left"
[ "$PW" -gt "$w0" ] || fail "$n: reopened ${PW} wide, not widened by the scroll bar beyond $w0"
first=$(pixels "$shots/short-list-reopened.png" "$PW" "$PH" "$PX" "$PY" "rgb(200,40,40)")
[ "$first" = "$whole" ] || fail "$n: reopened, the first image shows $first of its $whole pixels"
choose_second "$n"

# The narrow list (DropDownWidth below its items' width): the pop-up is heightened by the
# horizontal bar and the bar shows above the footer; clicks in its trough, near its right end,
# scroll to the images, and the first one then shows whole. A click on the second item chooses it.
n="Narrow list"
open "$n" && shot narrow-list
xdotool mousemove $((PX + PW - 22)) $((PY + PH - 1 - 22 - 8)) click --repeat 2 --delay 200 1
settle
shot narrow-list-scrolled
first=$(pixels "$shots/narrow-list-scrolled.png" "$PW" "$PH" "$PX" "$PY" "rgb(200,40,40)")
[ "$first" = "$whole" ] || fail "$n: scrolled to the right, the first image shows $first of its $whole pixels"
choose_second "$n"

# The calculator: a click on its 7 key kept with Enter, then Esc.
open Calculator && shot calculator && at 56 50 && keys Return
expect Calculator "kept|7.00"
open Calculator && keys Escape
expect Calculator "cancelled|7.00"

# The time picker with its clock: a click at three o'clock, Esc (back to the opening time), Enter.
open Time && shot time && at 150 90 && keys Escape
expect Time "cancelled|14:35:20"
open Time && keys Return
expect Time "kept|14:35:20"

# The grey level (0 to 255) of a screenshot's pixel at X Y.
grey() { convert "$1" -format "%[fx:round(255*p{$2,$3}.intensity)]" info:; }

# The grid drop-down: its header row (25 pixels under the pop-up's header strip) runs from white at
# its top to grey at its bottom, the same across the row; a click on its third data row (rows of
# 22 pixels under the header row).
open Grid && shot grid
hx=$((PX + PW / 2 + 6)) hr=$((PX + PW - 8)) hm=$((PX + 3 * PW / 4))
top=$(grey "$shots/grid.png" "$hm" $((PY + 1 + 22 + 1)))
bottom=$(grey "$shots/grid.png" "$hm" $((PY + 1 + 22 + 22)))
[ "$top" -gt 235 ] && [ "$bottom" -lt 170 ] || fail "Grid: the header runs from grey $top to $bottom, not white to grey"
for y in $((PY + 1 + 22 + 1)) $((PY + 1 + 22 + 22)); do
  l=$(grey "$shots/grid.png" "$hx" "$y") r=$(grey "$shots/grid.png" "$hr" "$y")
  [ $((l - r)) -le 3 ] && [ $((r - l)) -le 3 ] || fail "Grid: across the header at $y, grey $l at the left, $r at the right"
done
at 40 $((1 + 22 + 25 + 2 * 22 + 11))
expect Grid "kept|Banana"
open Grid && keys Down Escape
expect Grid "cancelled|Banana"
open Grid && keys Down Return
expect Grid "kept|Cherry"

if ! kill -0 "$app_pid" 2>/dev/null; then
  fail "the gallery ended on its own"
fi
[ "$failures" -ne 0 ] && cat "$work/gallery.log"
echo "xvfb_drop_downs: screenshots in $shots"
[ "$failures" -eq 0 ]
