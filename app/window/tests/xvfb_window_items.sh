#!/usr/bin/env bash
# The window on a real X server as a researcher with a folder of farm files uses it, with a real
# pointer and keys:
# - the Load dialog opens in the documents folder, then in the folder last loaded from (a file
#   loaded again from there is not listed twice: a message says the list holds it);
# - the list's columns fit its width with the vertical scroll bar showing (a click on a Status
#   cell scrolls nothing), a long name stays on one line and shows whole in the cell's hint;
# - a file's note shows on the status line and goes when the file is removed;
# - a Tab cycle through every control leaves one focus frame, on the control that has the focus;
# - Run refuses two files that would write one workbook, in a message box, and runs nothing;
# - an export box unticked before Run leaves its sheets out of the workbook;
# - a long output folder outside the documents folder is cut in its middle, clear of the export
#   boxes, and shows whole in its hint;
# - the window does not shrink below its minimum size; at that size and a larger one the headings
#   are centred and no control moves.
# Screenshots go to SHOTS: list.png, hint.png, note.png, focus-NN.png, refused.png,
# long-folder.png, folder-hint.png, minimum.png, wide.png.
# Usage: xvfb_window_items.sh PROGRAM EXAMPLES_DIR CLIMATE_DIR SHOTS. Exits 77 (skipped) without
# Xvfb, xdotool or ImageMagick.
set -euo pipefail
xvfb_name=xvfb_window_items
source "$(dirname "$0")/xvfb_window.sh"
rm -f "$shots"/*.png

long=a_simulation_file_whose_name_is_far_wider_than_the_file_name_column_of_the_list
farms 18 "$examples/ruakura.silo.txt"
cp "$examples/dairy_farm.ztsx" "$documents/$long.ztsx"
sed 's|ruakura.silo.txt|nowhere.silo.txt|' "$examples/dairy_farm.ztsx" >"$documents/noclimate.ztsx"
mkdir -p "$documents/sub" "$work/elsewhere"
cp "$examples/dairy_farm.ztsx" "$documents/sub/only_here.ztsx"
cp "$examples/ruakura.silo.txt" "$documents/sub/"
start_program "$work/elsewhere"

# ---- the Load dialog's folder; the list ----
click 76 169  # Load: the names are those of the documents folder
load_files "\"$long.ztsx\" \"noclimate.ztsx\"$names"
click 76 169
load_files "$documents/sub/only_here.ztsx"
click 76 169  # now it opens in sub
load_files '"only_here.ztsx"'
# The name is sub's file, which the list holds already: a message says so (had the dialog opened
# elsewhere, it would not have found the name and stayed open).
if shown "^Information$"; then
  answer_dialog "^Information$" ""
else
  fail "loading sub's file again showed no message that the list holds it"
fi
shot list

# The list's rows: the heading and each row 22 pixels below the panel's 409; row r's middle.
row_y() { echo $((409 + 2 + 22 * $1 + 11)); }
heading="900x20+0+411"
# A click on the Status cell of the second row scrolls nothing: the heading stays as it was.
click 900 "$(row_y 2)"
shot status-click
changed=$(differing "$heading" "$shots/list.png" "$shots/status-click.png")
[ "$changed" -eq 0 ] || fail "a click on a Status cell scrolled the list ($changed pixels of the heading changed)"

# The long name's cell: one line (the row below it unchanged by it), and its hint when the
# pointer rests on it.
# The pointer comes from the panel (after the click above, the list shows no hint until the
# pointer has left it) and comes to rest in small steps.
xdotool mousemove --window "$window" 600 200
settle
xdotool mousemove --window "$window" 190 "$(row_y 1)"
settle
xdotool mousemove --window "$window" 200 "$(row_y 1)"
changed=$(shot_until_changed hint 400x40+180+$(($(row_y 1) + 12)) "$shots/status-click.png" 200)
[ "$changed" -gt 200 ] || fail "no hint appeared over the long name ($changed pixels changed)"
xdotool mousemove --window "$window" 600 200
settle

# ---- a file's note ----
status="690x36+262+370"
click 200 "$(row_y 2)"  # the file without its climate
changed=$(shot_until_changed note "$status" "$shots/list.png" 100)
[ "$changed" -gt 100 ] || fail "choosing the failed file showed no note"
# "Simulation number:" 2, then Remove: the note goes with the file.
click 280 206
xdotool key End BackSpace BackSpace BackSpace
xdotool type 2
click 76 205  # Remove
changed=$(shot_until_same removed "$status" "$shots/list.png")
[ "$changed" -eq 0 ] || fail "the note stayed after its file was removed ($changed pixels)"

# ---- a Tab cycle through every control ----
# The controls in tab order, as rectangles of the window: Load, Remove, Simulation number, Clear,
# the same-folder box, Output folder, the five export boxes, Export paddock no, Run, Cancel, and
# the list.
controls=(105x27+24+156 105x27+24+192 65x24+258+194 105x27+24+228 400x19+24+276 105x27+24+304
          240x19+500+246 240x19+500+268 180x19+500+290 180x19+500+312 180x19+500+334 65x24+826+322
          105x27+24+368 105x27+142+368 970x280+2+411)
n=${#controls[@]}
xdotool windowfocus --sync "$window"
xdotool key Tab
shot_steady focus-00
prev=00
declare -a stepped
for step in $(seq 1 "$n"); do
  xdotool key Tab
  cur=$(printf '%02d' "$step")
  shot_steady "focus-$cur"
  # Between one Tab and the next only the control that lost the focus and the one that took it
  # change their look.
  stepped[$step]=$(changed_rectangles "$shots/focus-$prev.png" "$shots/focus-$cur.png" "${controls[@]}" |
    tr '\n' ' ')
  count=$(echo "${stepped[$step]}" | wc -w)
  [ "$count" -eq 2 ] || fail "Tab $step changed the look of controls ${stepped[$step]}, not 2 (focus-$prev.png, focus-$cur.png)"
  prev=$cur
done
# A whole cycle later the window looks as it did: no frame was left behind. The control focused
# at both ends (the one the first Tab left and the second did not reach) is left out: an edit's
# caret blinks.
start=""
for i in ${stepped[1]}; do [[ " ${stepped[2]} " == *" $i "* ]] || start=$i; done
mask=()
if [ -n "$start" ]; then
  IFS='x+' read -r w h x y <<<"${controls[$start]}"
  mask=(-fill black -draw "rectangle $x,$y $((x + w - 1)),$((y + h - 1))")
fi
convert "$shots/focus-00.png" "${mask[@]}" "$work/start.png"
convert "$shots/focus-$prev.png" "${mask[@]}" "$work/end.png"
changed=$(differing 974x698+0+0 "$work/start.png" "$work/end.png")
[ "$changed" -eq 0 ] || fail "after a whole Tab cycle $changed pixels differ (frames left behind)"

# ---- Run refuses files that would write one workbook ----
click 76 241  # Clear
mkdir -p "$documents/one" "$documents/two"
for d in one two; do cp "$examples/dairy_farm.ztsx" "$examples/ruakura.silo.txt" "$documents/$d/"; done
click 76 169
load_files "\"$documents/one/dairy_farm.ztsx\" \"$documents/two/dairy_farm.ztsx\""
click 76 381  # Run
if box=$(find_window "^Information$"); then
  settle "$box"
  shot refused
  xdotool key Return  # the box has the keyboard
  xvfb_until_within 120 eval '! shown "^Information$"' || fail "the message did not close"
  settle
else
  fail "Run showed no message"
fi
ls "$documents"/*.xlsx >/dev/null 2>&1 && fail "a workbook was written although the run was refused"

# ---- an export box unticked before Run ----
# Run takes the choices as it is pressed (during the run the boxes are off: the drive
# xvfb_choices_during_run.sh clicks them then).
click 76 241  # Clear
mkdir -p "$documents/long"
sed -e 's|<dt_Start>[^<]*</dt_Start>|<dt_Start>01/07/1990</dt_Start>|' "$examples/dairy_farm.ztsx" \
  >"$documents/long/twenty.ztsx"
cp "$climates/ruakura.silo.txt" "$documents/long/"
click 76 169
load_files "$documents/long/twenty.ztsx"
click 506 277  # Stock data
click 76 381   # Run
xvfb_until test -f "$documents/twenty.xlsx" || true
if [ ! -f "$documents/twenty.xlsx" ]; then
  fail "the run wrote no workbook"
else
  sheets=$(/usr/bin/python3 -c '
import re, sys, zipfile
print(" | ".join(re.findall(r"<sheet name=\"([^\"]*)\"", zipfile.ZipFile(sys.argv[1]).read("xl/workbook.xml").decode())))
' "$documents/twenty.xlsx")
  case "$sheets" in
    *"Animal 1, data"*) fail "Stock data was unticked before Run, yet the workbook has: $sheets" ;;
    *"Pdk 1, data"*) ;;
    *) fail "the workbook lacks its paddock sheets: $sheets" ;;
  esac
fi

# ---- a long output folder ----
# Outside the documents folder and far longer than its place: cut in its middle, it leaves the
# export boxes beside it as they were, and shows whole in its hint.
deep="$work/a/rather/long/chain/of/folders/holding/the/workbooks/of/this/batch/of/farm/simulations"
mkdir -p "$deep"
xdotool mousemove --window "$window" 600 200
shot_steady before-folder
click 76 317  # Output folder
answer_dialog "^Output folder$" "$deep"
xdotool mousemove --window "$window" 600 200
boxes="250x22+490+306"  # the row of "Soil water content" and the brace, where the label would run
folder_label="346x18+142+308"
changed=$(shot_until_changed long-folder "$folder_label" "$shots/before-folder.png" 100)
[ "$changed" -gt 100 ] || fail "the output folder's label did not change ($changed pixels)"
shot_steady long-folder
changed=$(differing "$boxes" "$shots/before-folder.png" "$shots/long-folder.png")
[ "$changed" -eq 0 ] || fail "the output folder ran into the export boxes ($changed pixels changed)"
xdotool mousemove --window "$window" 200 316
settle
xdotool mousemove --window "$window" 210 316
changed=$(shot_until_changed folder-hint 700x40+142+326 "$shots/long-folder.png" 200)
[ "$changed" -gt 200 ] || fail "no hint showed the whole output folder ($changed pixels changed)"
xdotool mousemove --window "$window" 600 200
settle

# How far the middle of the maroon heading lies from the middle of the window, in pixels.
heading_off_centre() {
  local width
  width=$(identify -format %w "$shots/$1.png")
  convert "$shots/$1.png" -crop "${width}x45+0+0" +repage txt:- |
    awk -v w="$width" '
      /#800000/ { split($1, c, /[,:]/); if (min == "" || c[1] < min) min = c[1]; if (c[1] > max) max = c[1] }
      END { if (min == "") print 9999; else { d = (min + max) / 2 - w / 2; print int(d < 0 ? -d : d) } }'
}

# ---- the smallest size, and a larger one ----
xdotool windowsize "$window" 300 200
settle
# The window gives itself its minimum size again on taking in the resize.
xvfb_until_within 120 eval 'eval "$(xdotool getwindowgeometry --shell "$window")"; [ "$WIDTH" -ge 900 ] && [ "$HEIGHT" -ge 480 ]' ||
  fail "the window shrank to ${WIDTH}x${HEIGHT}"
shot_steady minimum
# Wholly on the screen, so that the screenshot holds the whole window.
xdotool windowmove "$window" 0 0
xdotool windowsize "$window" 1250 900
shot_steady wide
for size in minimum wide; do
  changed=$(differing "$boxes" "$shots/long-folder.png" "$shots/$size.png")
  [ "$changed" -eq 0 ] || fail "at the $size size the export boxes changed ($changed pixels)"
  changed=$(differing "$folder_label" "$shots/long-folder.png" "$shots/$size.png")
  [ "$changed" -eq 0 ] || fail "at the $size size the output folder's label changed ($changed pixels)"
  off=$(heading_off_centre "$size")
  [ "$off" -le 3 ] || fail "at the $size size the heading is $off pixels off the window's middle"
done

finish
