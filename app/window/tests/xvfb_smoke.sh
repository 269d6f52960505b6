#!/usr/bin/env bash
# The window on a real X server, used as a person would: the program started bare, five copies of
# the example typed into the real Load dialog (which opens in the documents folder), the
# same-folder box ticked, Run, and a real Cancel click once the first workbook is written. The
# first workbook must be beside its simulation file, the last one must not exist; a screenshot of
# the window is kept in SHOTS (cancelled.png). The four files after the first run thirty years, so
# that however fast the machine, the batch is still on them when Cancel comes.
# Usage: xvfb_smoke.sh PROGRAM EXAMPLES_DIR CLIMATE_DIR SHOTS. Exits 77 (skipped) without Xvfb,
# xdotool or ImageMagick.
set -euo pipefail
xvfb_name=xvfb_smoke
source "$(dirname "$0")/xvfb_window.sh"
rm -f "$shots/cancelled.png"

runs="$documents"
cp "$climates/ruakura.silo.txt" "$runs/"
cp "$examples/dairy_farm.ztsx" "$runs/run1.ztsx"
for i in 2 3 4 5; do
  sed -e 's|<dt_Start>[^<]*</dt_Start>|<dt_Start>01/01/1986</dt_Start>|' \
      -e 's|<dt_End>[^<]*</dt_End>|<dt_End>31/12/2015</dt_End>|' \
      "$examples/dairy_farm.ztsx" >"$runs/run$i.ztsx"
done
start_program "$work"

click 76 169  # Load
load_files '"run1.ztsx" "run2.ztsx" "run3.ztsx" "run4.ztsx" "run5.ztsx"'
shot_steady before

click 34 285  # Save output to same folder as simulation file
click 76 381  # Run
xvfb_until test -f "$runs/run1.xlsx"
click 194 381  # Cancel
# The batch has ended once the export boxes are usable again.
batch_ended cancelled "$shots/before.png" "the batch did not end after Cancel"
rm -f "$shots/before.png"

[ -f "$runs/run1.xlsx" ] || fail "the first workbook was not written beside its simulation file"
[ ! -f "$runs/run5.xlsx" ] || fail "the last file ran although the batch was cancelled"
finish
