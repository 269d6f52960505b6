#!/usr/bin/env bash
# A 30-year, four-paddock run on a real X server, every export box clicked with the real pointer
# while "Running:" shows. Run took the choices when it was pressed: the boxes are off meanwhile and
# the clicks change nothing, the workbook holds every sheet (not only its Info sheet), and once the
# batch ends the boxes show ticked and usable again, as before Run. Screenshots go to SHOTS
# (before.png, clicked.png, after.png).
# Usage: xvfb_choices_during_run.sh PROGRAM EXAMPLES_DIR CLIMATE_DIR SHOTS. Exits 77 (skipped)
# without Xvfb, xdotool or ImageMagick.
set -euo pipefail
xvfb_name=xvfb_choices_during_run
source "$(dirname "$0")/xvfb_window.sh"
rm -f "$shots"/{before,running,clicked,after}.png

cp "$climates/ruakura.silo.txt" "$documents/"
sed -e 's|<dt_Start>[^<]*</dt_Start>|<dt_Start>01/01/1986</dt_Start>|' \
    -e 's|<dt_End>[^<]*</dt_End>|<dt_End>31/12/2015</dt_End>|' \
    "$examples/dairy_rotation.ztsx" >"$documents/thirty.ztsx"
# On one processor, so that the days last a few seconds whatever the machine.
program_prefix="taskset -c $(/usr/bin/python3 -c 'import os; print(min(os.sched_getaffinity(0)))')"
start_program "$work"

status_area=690x36+262+370
boxes_area=240x110+500+244
# Whether the status line shows any text.
status_shown() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  [ "$(import -window root -crop "690x36+$((X + 262))+$((Y + 370))" +repage -format %k info:)" -gt 1 ]
}

click 76 169  # Load
load_files '"thirty.ztsx"'
shot_steady before

click 76 381  # Run
# Its first status line is "Running:" and the file; it stays until the days are through.
xvfb_until eval 'status_shown || ! kill -0 "$app_pid" 2>/dev/null' || true
status_shown || fail "\"Running:\" never showed"
shot running
for top in 246 268 290 312 334; do
  xdotool mousemove --window "$window" 507 $((top + 9)) click 1
done
# Taken in by the program before the status line is looked at again.
settle
shot clicked
# The clicks count only if the days were still running when the last one was sent.
[ "$(differing "$status_area" "$shots/running.png" "$shots/clicked.png")" -eq 0 ] ||
  fail "the status line left \"Running:\" before the boxes were clicked; nothing was tested"
[ "$(differing "$boxes_area" "$shots/before.png" "$shots/clicked.png")" -gt 0 ] ||
  fail "during the run the export boxes look usable, as before Run"

# The batch ends: its workbook is saved and the status line is blank again (within nine minutes).
xvfb_until_within 540 eval '{ [ -f "$documents/thirty.xlsx" ] && ! status_shown; } || ! kill -0 "$app_pid" 2>/dev/null' ||
  true
[ -f "$documents/thirty.xlsx" ] || fail "no workbook was written"
! status_shown || fail "the batch did not end"
if [ -f "$documents/thirty.xlsx" ]; then
  sheets=$(/usr/bin/python3 - "$documents/thirty.xlsx" <<'PY'
import re, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as book:
    names = re.findall(r'<sheet [^>]*name="([^"]*)"', book.read("xl/workbook.xml").decode())
print("|".join(names))
PY
)
  for sheet in "Whole farm GHG balance" "Animal 1, data" "Pdk 1, data" "Soil water, whole farm" \
               "NO3, whole farm"; do
    case "|$sheets|" in
      *"|$sheet|"*) ;;
      *) fail "the workbook has no sheet \"$sheet\" (its sheets: $sheets)" ;;
    esac
  done
fi
# Ticked and usable again, as before Run.
[ "$(shot_until_same after "$boxes_area" "$shots/before.png")" -eq 0 ] ||
  fail "after the run the export boxes do not show as they did before Run"
finish
