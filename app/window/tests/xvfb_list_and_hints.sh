#!/usr/bin/env bash
# The file list, its hints and the "Simulation number:" box on a real X server, with a real pointer
# and keys:
# - the list's columns keep their widths at the window's first resize (a resize there and back
#   leaves the heading as it was);
# - a hint over a long name stays while the pointer rests on it, long enough to read (still there
#   after 8 s);
# - "three" pasted into "Simulation number:" is refused; Remove with the box emptied says so in a
#   message and removes nothing;
# - with a long output folder each Output cell shows as much of its path's end as fits, and a name
#   cut at the column's edge ends in "...";
# - a file whose SILO climate cannot be read, with a different climate file of that name in the
#   folder the program was started from, gets a note that says why, not which file was "read".
# Screenshots go to SHOTS: list.png, resized.png, hint-1s.png, hint-8s.png, paste.png,
# remove-refused.png, output-names.png, climate-note.png.
# Usage: xvfb_list_and_hints.sh PROGRAM EXAMPLES_DIR CLIMATE_DIR SHOTS. Exits 77 (skipped) without
# Xvfb, xdotool, ImageMagick or xclip.
set -euo pipefail
xvfb_name=xvfb_list_and_hints
source "$(dirname "$0")/xvfb_window.sh"
command -v xclip >/dev/null 2>&1 || { echo "$xvfb_name: xclip is not installed; skipped"; exit 77; }
rm -f "$shots"/*.png

long=a_simulation_file_whose_name_is_far_wider_than_the_output_file_column_of_the_list_even_alone
cp "$examples/ruakura.silo.txt" "$documents/"
for i in 1 2; do cp "$examples/dairy_farm.ztsx" "$documents/farm$i.ztsx"; done
cp "$examples/dairy_farm.ztsx" "$documents/$long.ztsx"
# A climate beside the simulation that cannot be read (far fewer than ten years), and a good one
# of that name in the folder the program starts in.
mkdir -p "$documents/broken" "$work/start"
cp "$examples/dairy_farm.ztsx" "$documents/broken/broken_climate.ztsx"
head -200 "$examples/ruakura.silo.txt" >"$documents/broken/ruakura.silo.txt"
cp "$climates/ruakura.silo.txt" "$work/start/"
start_program "$work/start"

row_y() { echo $((409 + 2 + 22 * $1 + 11)); }
heading="970x20+2+411"
status="690x36+262+370"

click 76 169  # Load
load_files "\"farm1.ztsx\" \"farm2.ztsx\" \"$long.ztsx\" \"$documents/broken/broken_climate.ztsx\""
xdotool mousemove --window "$window" 600 200
shot_steady list

# ---- the columns at the first resize ----
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool windowsize "$window" $((WIDTH + 40)) "$HEIGHT"
settle
xdotool windowsize "$window" "$WIDTH" "$HEIGHT"
changed=$(shot_until_same resized "$heading" "$shots/list.png")
[ "$changed" -eq 0 ] || fail "the list's columns moved at the first resize ($changed pixels of the heading changed)"

# ---- a hint stays while the pointer rests ----
xdotool mousemove --window "$window" 190 "$(row_y 3)"
settle
rested=$(date +%s%N)
xdotool mousemove --window "$window" 200 "$(row_y 3)"
below="500x40+180+$(($(row_y 3) + 12))"
changed=$(shot_until_changed hint-1s "$below" "$shots/resized.png" 200)
[ "$changed" -gt 200 ] || fail "no hint over the long name ($changed pixels changed)"
# The pointer has rested at least 8 s by the second shot. A pause, not a wait for a condition: how
# long the hint stays is what is checked (it goes ten seconds after it showed, so no earlier than ten
# seconds after the pointer came to rest). A shot that ended later than that, on a machine too busy
# to take it in time, tells nothing of the hint and is not held against it.
sleep 7
shot hint-8s
taken=$(( ($(date +%s%N) - rested) / 1000000 ))
changed=$(differing "$below" "$shots/resized.png" "$shots/hint-8s.png")
if [ "$taken" -lt 10000 ]; then
  [ "$changed" -gt 200 ] || fail "the hint over the long name went within 8 s ($changed pixels changed)"
else
  echo "the 8 s shot ended ${taken} ms after the pointer came to rest: the hint's stay not judged"
fi
xdotool mousemove --window "$window" 600 200
settle

# ---- "Simulation number:": a pasted word, an emptied box ----
# xclip stays in the background to serve the clipboard; quiet, so that its complaint when the X
# server goes at the end does not read as the program's.
printf 'three' | xclip -selection clipboard 2>/dev/null
click 280 206
xdotool key End BackSpace BackSpace BackSpace
xdotool type 3
xdotool key ctrl+v
shot_steady paste
changed=$(differing 60x18+260+197 "$shots/list.png" "$shots/paste.png")
# The box showed "1" and now "3": a few pixels; "three" would be many more.
[ "$changed" -lt 120 ] || fail "the pasted word got into the box ($changed pixels changed)"
xdotool key End BackSpace BackSpace BackSpace
click 76 205  # Remove
if box=$(find_window "^Confirm$"); then
  settle "$box"
  shot remove-refused
  xdotool key Return
  xvfb_until_within 120 eval '! shown "^Confirm$"' || fail "the message did not close"
  settle
else
  fail "Remove with an empty box showed no message"
fi
shot after-remove
changed=$(differing 970x100+2+433 "$shots/list.png" "$shots/after-remove.png")
[ "$changed" -eq 0 ] || fail "Remove with an empty box changed the list ($changed pixels)"

# ---- a long output folder: the end of each path ----
deep="$work/a/rather/long/chain/of/folders/holding/the/workbooks/of/this/batch/of/farm/simulations"
mkdir -p "$deep"
click 76 317  # Output folder
answer_dialog "^Output folder$" "$deep"
xdotool mousemove --window "$window" 600 200
changed=$(shot_until_changed output-names 300x88+340+433 "$shots/list.png" 100)
[ "$changed" -gt 100 ] || fail "the Output column did not change with the output folder ($changed pixels)"

# ---- the note of a file whose climate could not be read ----
click 200 "$(row_y 4)"
xdotool mousemove --window "$window" 600 200
changed=$(shot_until_changed climate-note "$status" "$shots/output-names.png" 100)
[ "$changed" -gt 100 ] || fail "choosing the file whose climate failed showed no note"
finish
