#!/usr/bin/env bash
# Grid editing on a real X server, driven with real keys and clicks: a custom editor, a spin editor
# with AllowEmptyValue and a combo list with AutoComboSelect side by side (editing_probe). F2 opens
# the custom editor, "hello" and Tab store it and move to the spin cell, whose editor opens there;
# the spin is emptied and Tab leaves it for the combo cell; F2 opens the combo on the item chosen
# for its unknown text, and a click on the edit below the grid closes it. Each result is read back
# from the cells the probe reports: "hello", empty, "alpha". Screenshots of the screen are kept:
# with the combo open (SCREENSHOT's name with -combo-open) and at the end.
# Usage: xvfb_editing.sh PROBE SCREENSHOT. Exits 77 (skipped) without Xvfb, xdotool or
# ImageMagick's import.
set -euo pipefail
probe=$(realpath "$1")
screenshot=$(realpath -m "$2")

xvfb_name=xvfb_editing
source "$(dirname "$0")/../../../../scripts/xvfb.sh"

xvfb_start 640x480x24
export LC_ALL=C
unset QT_QPA_PLATFORM
"$probe" >"$work/probe.log" 2>&1 &
app_pid=$!

xvfb_window "Grid editing probe" "$work/probe.log"
# Waits until the program has taken in all the input sent so far (see scripts/xvfb.sh), instead of
# a fixed pause; the drive fails when it stops answering for two minutes.
settle() {
  xvfb_settle "$window" || { echo "$xvfb_name: the program stopped answering its window"; exit 1; }
}
xdotool windowfocus --sync "$window" 2>/dev/null || true
settle

# Keys through the X server's test extension, to the window that has the input focus.
key() {
  xdotool key --delay 60 "$@"
  settle
}

key F2                       # the custom editor opens on "custom"
key BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace \
  Delete Delete Delete Delete Delete Delete Delete Delete
xdotool type --delay 40 hello
settle
key Tab                      # stored; the spin editor opens on the next cell
key BackSpace BackSpace BackSpace BackSpace Delete Delete Delete Delete
key Tab                      # the emptied spin is left for the combo cell
key F2                       # the combo opens on the item chosen for "zzz"
settle
import -window root "${screenshot%.png}-combo-open.png"
xdotool mousemove --window "$window" 60 142 click 1  # the edit below the grid takes the focus
# The probe reports its cells as they change: wait until it has handled the keys and the click.
last_cells() { grep '^cells: ' "$work/probe.log" | tail -1 || true; }
cells_stored() { [ "$(last_cells)" = "cells: hello||alpha" ]; }
xvfb_until cells_stored || true
import -window root "$screenshot"

status=0
last=$(last_cells)
if [ "$last" != "cells: hello||alpha" ]; then
  echo "xvfb_editing: the cells hold \"${last#cells: }\", not \"hello||alpha\""
  status=1
fi
if ! kill -0 "$app_pid" 2>/dev/null; then
  echo "xvfb_editing: the probe ended on its own"
  status=1
fi
cat "$work/probe.log"
echo "xvfb_editing: screenshot $screenshot"
exit "$status"
