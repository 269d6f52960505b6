#!/usr/bin/env bash
# Files saved under another locale loaded through the real Load dialog: thirteen copies of the
# dairy farm, twelve of them with the latitude written with a decimal comma (the window runs with
# '.' decimals). The window tells those in one message box once the files are all read, not in a
# box a file: the drive answers every box that comes and counts them. Screenshots go to SHOTS:
# message.png (the first box over the window), loaded.png (the list once the boxes are answered).
# Usage: xvfb_load_messages.sh PROGRAM EXAMPLES_DIR CLIMATE_DIR SHOTS. Exits 77 (skipped) without
# Xvfb, xdotool or ImageMagick.
set -euo pipefail
xvfb_name=xvfb_load_messages
source "$(dirname "$0")/xvfb_window.sh"
rm -f "$shots"/*.png

farms 13 "$climates/ruakura.silo.txt"
for i in $(seq -w 2 13); do
  sed -i 's|<lat>-37\.78</lat>|<lat>-37,78</lat>|' "$documents/farm$i.ztsx"
  grep -q '<lat>-37,78</lat>' "$documents/farm$i.ztsx" || fail "farm$i.ztsx has no latitude to write with a comma"
done
start_program "$work"

click 76 169  # Load
load_files "$names"
# Each box holds the load until it is answered; the next one, if any, comes once the next file is
# read. Once the program has taken in all sent to it, either a box shows or the status line is
# blank: the load is over.
boxes=0
while true; do
  xvfb_until eval '{ settle; shown "^Information$" || status_blank; }' || fail "the load did not end"
  shown "^Information$" || break
  boxes=$((boxes + 1))
  [ "$boxes" -eq 1 ] && shot message
  [ "$boxes" -le 20 ] || break
  answer_dialog "^Information$" ""
done
shot loaded
[ "$boxes" -eq 1 ] || fail "loading twelve files that do not read showed $boxes message boxes, not one"
status_blank || fail "the status line still shows the load"
finish
