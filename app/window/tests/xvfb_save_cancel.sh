#!/usr/bin/env bash
# A 30-year, four-paddock run on a real X server, cancelled while its workbook is saved. While the
# save runs the window must go on answering: covered by another window and uncovered, it repaints
# itself before the save is over; a real click on Cancel then stops the save: no workbook and no
# temporary file is left, the status line says the save is being cancelled while it winds up, and
# the second file of the batch never runs. Then a later run is stopped by closing the window (the
# window system's close request) during its save: the program ends, leaving no workbook and no
# temporary file.
# On a busy machine the Cancel or the close can reach the program after the save has put the
# workbook in place, and what is left then is a finished save's. So each is judged by what the save
# had written when the program had taken it in (see verdict); one that came after the save's last
# byte is tried again on a new run, three times at most. Screenshots go to SHOTS (saving.png,
# covered.png, uncovered.png, cancelling.png, cancelled.png).
# Usage: xvfb_save_cancel.sh PROGRAM EXAMPLES_DIR CLIMATE_DIR SHOTS. Exits 77 (skipped) without
# Xvfb, xdotool or ImageMagick.
set -euo pipefail
xvfb_name=xvfb_save_cancel
source "$(dirname "$0")/xvfb_window.sh"
rm -f "$shots"/{saving,covered,uncovered,cancelling,cancelled}.png

# The four-paddock rotation over the climate's whole thirty years, twice.
cp "$climates/ruakura.silo.txt" "$documents/"
sed -e 's|<dt_Start>[^<]*</dt_Start>|<dt_Start>01/01/1986</dt_Start>|' \
    -e 's|<dt_End>[^<]*</dt_End>|<dt_End>31/12/2015</dt_End>|' \
    "$examples/dairy_rotation.ztsx" >"$documents/thirty.ztsx"
cp "$documents/thirty.ztsx" "$documents/second.ztsx"
# On one processor, so that the save (one thread a processor) lasts the few seconds this drive
# needs to act during it, whatever the machine.
program_prefix="taskset -c $(/usr/bin/python3 -c 'import os; print(min(os.sched_getaffinity(0)))')"
start_program "$work"

# Whether the save of thirty.xlsx runs: its temporary file is there.
saving() {
  ls -a "$documents" | grep -q '^\.thirty\.xlsx\.'
}
# Waits (up to five minutes) for the save of thirty.xlsx to start.
wait_for_save() {
  xvfb_until eval 'saving || ! kill -0 "$app_pid" 2>/dev/null' && saving
}
# What is left of the workbooks: saved ones and temporary files.
leftovers() {
  ls -a "$documents" | grep -E '\.xlsx' || true
}
# How much the save of thirty.xlsx has written, under its temporary name or, once in place, its
# own; nothing when there is neither.
written() {
  { stat -c %s "$documents"/.thirty.xlsx.* "$documents/thirty.xlsx" 2>/dev/null || true; } | head -1
}
# Once the batch (or the program) has ended after a Cancel or close the program had taken in when
# the save had written $taken (see written): "cancelled" when nothing is left; "late" when all that
# is left is thirty.xlsx as wholly written by then (the save looks at its cancel last after its last
# byte, so the program may have taken the Cancel in after that look, and a save that ends keeps its
# workbook); "kept" otherwise: a cancel taken while the save still wrote left something.
verdict() {
  if [ -z "$(leftovers)" ]; then
    echo cancelled
  elif [ "$(leftovers)" = thirty.xlsx ] && [ "$(stat -c %s "$documents/thirty.xlsx")" = "$taken" ]; then
    echo late
  else
    echo kept
  fi
}

# Covers the window and takes the cover away again; $1 is the screenshot while covered, $2 the one
# taken at once after.
cover_and_uncover() {
  cover_up
  shot "$1"
  xdotool windowunmap --sync "$cover"
  shot "$2"
}
# Pixels of the window that differ between two screenshots, the status line left out (its text
# may move on).
repaint_misses() {
  echo $(($(differing 974x360+0+0 "$shots/$1.png" "$shots/$2.png") + \
          $(differing 974x280+0+418 "$shots/$1.png" "$shots/$2.png")))
}

click 76 169  # Load
load_files '"thirty.ztsx" "second.ztsx"'
make_cover
# The check can tell: a program that does not repaint (stopped here) shows the cover's pixels.
shot idle
kill -STOP "$app_pid"
cover_and_uncover stopped-covered stopped-uncovered
kill -CONT "$app_pid"
[ "$(repaint_misses idle stopped-uncovered)" -gt 10000 ] ||
  fail "the X server repaints for the program: the repaint check below could not fail"
settle
rm -f "$shots"/stopped-*.png

click 76 381  # Run
wait_for_save || fail "the save never started"
shot saving
cover_and_uncover covered uncovered
# Repainted while the save runs: shot again until the window (but the status line, whose text may
# move on) is as before, as long as the save's temporary file is there (five minutes at most).
deadline=$((SECONDS + 300))
while true; do
  saving && still=1 || still=0
  shot uncovered
  changed=$(repaint_misses saving uncovered)
  [ "$changed" -eq 0 ] || [ "$still" -eq 0 ] || [ "$SECONDS" -ge "$deadline" ] && break
done
[ "$changed" -eq 0 ] && [ "$still" -eq 1 ] ||
  fail "uncovered during the save, $changed pixels were not repainted before the save was over"

# A real click on Cancel. The first comes after the screenshots above, on a busy machine possibly
# after the save; on a new run it comes as soon as the save shows.
for attempt in 1 2 3; do
  xdotool mousemove --window "$window" 194 381 click 1  # Cancel
  settle
  taken=$(written)
  # The save stops at its next row or piece of a sheet; while it winds up the status line says the
  # save is being cancelled (it read "Saving:" before): so it does in a shot the save outlasts.
  shot cancelling
  if saving; then
    changed=$(differing 690x36+262+370 "$shots/saving.png" "$shots/cancelling.png")
    [ "$changed" -gt 100 ] || fail "the status line did not change while the cancelled save wound up"
  fi
  # The batch has ended once the export boxes are usable again; the second file never ran.
  batch_ended cancelled "$shots/idle.png" "the batch did not end after Cancel"
  case $(verdict) in
    cancelled) break ;;
    kept) fail "a cancelled save left $(leftovers | tr '\n' ' ')"; break ;;
  esac
  echo "$xvfb_name: the save was over before the program took Cancel in; cancelled again on a new run"
  [ "$attempt" -lt 3 ] || { fail "in three runs, Cancel never came during the save"; break; }
  rm -f "$documents"/*.xlsx
  click 76 381  # Run
  wait_for_save || { fail "the save of a new run never started"; break; }
done
rm -f "$shots/idle.png" "$documents"/*.xlsx

# The window system asks the window to close during the save (as a window manager's close button
# does): the save stops and the program ends. Once the program has taken the request in (it has
# answered its window since, or has ended), what the save had written is judged as for Cancel.
for attempt in 1 2 3; do
  click 76 381  # Run (it works again: the batch has ended)
  wait_for_save || { fail "the save of the run to close never started"; break; }
  xvfb_close "$window"
  # Not settle: it waits two minutes on a window that went with the program.
  /usr/bin/python3 "$here/../../../scripts/xvfb_settle.py" "$window" >/dev/null 2>&1 &
  settler=$!
  xvfb_until_within 120 eval '! kill -0 "$settler" 2>/dev/null || ! kill -0 "$app_pid" 2>/dev/null' ||
    { fail "the program neither answered its window nor ended after the close request"; break; }
  taken=$(written)
  xvfb_until_within 120 eval '! kill -0 "$app_pid" 2>/dev/null' || true
  kill "$settler" 2>/dev/null || true
  if kill -0 "$app_pid" 2>/dev/null; then
    fail "the program did not end when its window was closed during the save"
    break
  fi
  app_pid=""
  case $(verdict) in
    cancelled) break ;;
    kept) fail "closing during the save left $(leftovers | tr '\n' ' ')"; break ;;
  esac
  echo "$xvfb_name: the save was over before the program took the close in; closed again on a new run"
  [ "$attempt" -lt 3 ] || { fail "in three runs, the close never came during the save"; break; }
  rm -f "$documents"/*.xlsx
  start_program "$work"
  click 76 169  # Load
  load_files '"thirty.ztsx" "second.ztsx"'
done
kill "$cover_pid" 2>/dev/null || true
finish
