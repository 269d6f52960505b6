#!/usr/bin/env bash
# A ".." typed into the real Load dialog after a link goes where the system goes. In the documents
# folder deep is a link to other/inner; other/dairy_farm.ztsx is the dairy farm, and
# dairy_farm.ztsx beside the link holds no simulation. The drive loads that file by its whole name
# (row 1), then types "deep/../dairy_farm.ztsx" (row 2), then loads a copy of the dairy farm from
# a folder of its own (row 3), and compares the rows: row 2 shows another name than row 1 and the
# same Model and Status as row 3. A lexical clean of the typed name would have named the file of
# row 1 again, which the list refuses as loaded already. Screenshots go to SHOTS: loaded.png.
# Usage: xvfb_typed_dot_dot.sh PROGRAM EXAMPLES_DIR CLIMATE_DIR SHOTS. Exits 77 (skipped) without
# Xvfb, xdotool or ImageMagick.
set -euo pipefail
xvfb_name=xvfb_typed_dot_dot
source "$(dirname "$0")/xvfb_window.sh"
rm -f "$shots"/*.png

mkdir -p "$documents/other/inner" "$documents/copy"
ln -s "$documents/other/inner" "$documents/deep"
cp "$examples/dairy_farm.ztsx" "$examples/ruakura.silo.txt" "$documents/other/"
cp "$examples/dairy_farm.ztsx" "$examples/ruakura.silo.txt" "$documents/copy/"
echo '<Zelto><Other/></Zelto>' >"$documents/dairy_farm.ztsx"
start_program "$work"

click 76 169 # Load
load_files "$documents/dairy_farm.ztsx"
click 76 169
load_files "deep/../dairy_farm.ztsx"
if shown "^Information$"; then
  fail "the typed name was refused as a file of the list already"
  answer_dialog "^Information$" ""
fi
click 76 169
load_files "$documents/copy/dairy_farm.ztsx"
xdotool mousemove --window "$window" 600 200
shot_steady loaded

# Data row r of the list, from the window's left edge to its right: the number, File name, Output
# file, Model and Status columns. Model and Status share the right-hand part of the row.
row_top() { echo $((409 + 2 + 22 * $1)); }
name_cell() { echo "300x20+44+$(row_top "$1")"; }
model_and_status() { echo "250x20+697+$(row_top "$1")"; }
crop() { convert "$shots/loaded.png" -crop "$1" +repage "$work/$2.png"; }
same() { [ "$(compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1 || true)" = 0 ]; }

for r in 1 2 3; do
  crop "$(name_cell "$r")" "name$r"
  crop "$(model_and_status "$r")" "result$r"
done
# The file without a simulation and the dairy farm tell apart, or the comparison below proves nothing.
same result1 result3 && fail "the dairy farm and the file without a simulation show alike in the list"
same result2 result3 || fail "the typed name did not load the dairy farm beside the link's target"
same name1 name2 && fail "the typed name shows as the file beside the link"
finish
