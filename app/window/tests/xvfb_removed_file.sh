#!/usr/bin/env bash
# A file loaded and then removed leaves nothing behind. Through the real Load dialog the drive
# loads the wheat crop and the dairy farm, removes the wheat crop (Simulation number 1, Remove),
# runs, and compares the dairy farm's workbook cell by cell with the one the program writes for
# the dairy farm alone, in a process of its own (the export's time aside).
# Usage: xvfb_removed_file.sh PROGRAM EXAMPLES_DIR CLIMATE_DIR SHOTS. Exits 77 (skipped) without
# Xvfb, xdotool or ImageMagick.
set -euo pipefail
xvfb_name=xvfb_removed_file
source "$(dirname "$0")/xvfb_window.sh"
compare="$(dirname "$0")/same_workbook.py"

runs="$documents"
cp "$climates/ruakura.silo.txt" "$climates/dalby.silo.txt" "$runs/"
cp "$examples/wheat_crop.ztsx" "$examples/dairy_farm.ztsx" "$runs/"
rm -f "$shots/removed.png" "$shots/done.png"

mkdir -p "$work/alone"
if ! LC_ALL=C ZELTO_SETTINGS_FILE="$work/alone.reg" XDG_DATA_HOME="$work/alone-data" \
  "$program" --locale C --output-folder "$work/alone" "$runs/dairy_farm.ztsx" >"$work/alone.log" 2>&1; then
  cat "$work/alone.log"
  fail "the dairy farm did not run alone"
fi

start_program "$work"
click 76 169  # Load
load_files '"wheat_crop.ztsx" "dairy_farm.ztsx"'
shot_steady before
click 280 206  # Simulation number: 1
xdotool key End BackSpace BackSpace BackSpace
xdotool type 1
click 76 205  # Remove
shot removed
click 76 381  # Run
xvfb_until test -f "$runs/dairy_farm.xlsx"
batch_ended done "$shots/before.png" "the batch did not end"
rm -f "$shots/before.png"

[ ! -f "$runs/wheat_crop.xlsx" ] || fail "the removed file ran"
if [ ! -f "$runs/dairy_farm.xlsx" ]; then
  fail "the dairy farm's workbook was not written"
elif ! /usr/bin/python3 "$compare" "$work/alone/dairy_farm.xlsx" "$runs/dairy_farm.xlsx"; then
  fail "the dairy farm's workbook differs from the one it gets alone"
fi
finish
