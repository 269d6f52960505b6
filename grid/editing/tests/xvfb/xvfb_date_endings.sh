#!/usr/bin/env bash
# A date cell's edit ended in the ways a user ends it, on a real X server: the probe
# (date_endings_probe) types into the date cell of the editing sequences' grid with real keys and
# ends each edit with a real click on another cell, Tab, a wheel notch or a click on the scroll
# bar's arrow, through xdotool, and checks what the cell holds; in the date editor and the
# date-and-time editor alike it opens the calendar over a date typed half, closes it with Esc and goes
# on typing, and picks a day with a click; with a second grid next in the tab order, the
# date-and-time editor refuses digits past its seconds with a beep, and the second grid's cell keeps
# its text; texts pasted with a real Ctrl+V into the date, time and date-and-time editors' column
# are kept by F2 and Enter. The screen after the click that ended the first edit is
# saved to SCREENSHOT, the one after the first Tab beside it ("-tab.png"), the open calendar
# ("-calendar.png").
# Usage: xvfb_date_endings.sh PROBE SCREENSHOT. Exits 77 (skipped) without Xvfb, xdotool or
# ImageMagick's import.
set -euo pipefail
probe=$(realpath "$1")
screenshot=$(realpath -m "$2")

xvfb_name=xvfb_date_endings
source "$(dirname "$0")/../../../../scripts/xvfb.sh"

xvfb_start 800x600x24
# The cells are written with day/month/year dates.
export LC_ALL=C
unset QT_QPA_PLATFORM
status=0
"$probe" "$screenshot" >"$work/probe.log" 2>&1 || status=$?
cat "$work/probe.log"
exit "$status"
