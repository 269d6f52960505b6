#!/usr/bin/env bash
# The window on a real X server, used as a person would: the program started bare, five copies of
# the example typed into the real Load dialog, the same-folder box ticked, Run, and a real Cancel
# click two seconds into the run (once the first workbook is written). The first workbook must be
# beside its simulation file, the last one must not exist; a screenshot of the window is kept.
# Usage: xvfb_smoke.sh PROGRAM EXAMPLES_DIR SCREENSHOT. Exits 77 (skipped) without Xvfb, xdotool
# or ImageMagick's import.
set -euo pipefail
program=$(realpath "$1")
examples=$(realpath "$2")
screenshot=$(realpath -m "$3")

xvfb_name=xvfb_smoke
source "$(dirname "$0")/../../../scripts/xvfb.sh"

runs="$work/runs"
mkdir -p "$runs" "$work/documents"
cp "$examples/ruakura.silo.txt" "$runs/"
for i in 1 2 3 4 5; do cp "$examples/dairy_farm.ztsx" "$runs/run$i.ztsx"; done

xvfb_start 1280x1024x24

# The examples are written with '.' decimals and day/month/year dates; the user's files and
# folders are the test's own.
export LC_ALL=C
export ZELTO_SETTINGS_FILE="$work/settings.reg"
export XDG_DATA_HOME="$work/data"
export XDG_DOCUMENTS_DIR="$work/documents"
unset QT_QPA_PLATFORM
(cd "$runs" && exec "$program") >"$work/program.log" 2>&1 &
app_pid=$!

xvfb_window "Harvello Batch" "$work/program.log"
# Clicks at a point of the window's client area (the window has no frame without a window
# manager). The controls' places are the window's layout.
click() {
  xdotool mousemove --window "$window" "$1" "$2" click 1
  sleep 0.3
}

click 76 169  # Load
main=$window
xvfb_window "^Open$" "$work/program.log"
dialog=$window
window=$main
xdotool windowfocus --sync "$dialog"
sleep 0.5
xdotool type --delay 5 '"run1.ztsx" "run2.ztsx" "run3.ztsx" "run4.ztsx" "run5.ztsx"'
xdotool key Return
for _ in $(seq 100); do
  xdotool search --onlyvisible --name "^Open$" >/dev/null 2>&1 || break
  sleep 0.1
done
sleep 1

click 34 285  # Save output to same folder as simulation file
click 76 381  # Run
start=$(date +%s)
for _ in $(seq 600); do
  [ -f "$runs/run1.xlsx" ] && [ $(($(date +%s) - start)) -ge 2 ] && break
  sleep 0.1
done
click 194 381  # Cancel
sleep 2
import -window root "$screenshot"

status=0
if [ ! -f "$runs/run1.xlsx" ]; then
  echo "xvfb_smoke: the first workbook was not written beside its simulation file"
  status=1
fi
if [ -f "$runs/run5.xlsx" ]; then
  echo "xvfb_smoke: the last file ran although the batch was cancelled"
  status=1
fi
if ! kill -0 "$app_pid" 2>/dev/null; then
  echo "xvfb_smoke: the program ended on its own"
  status=1
fi
if [ "$status" -ne 0 ]; then
  ls -l "$runs"
  cat "$work/program.log"
fi
echo "xvfb_smoke: screenshot $screenshot"
exit "$status"
