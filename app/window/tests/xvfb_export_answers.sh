#!/usr/bin/env bash
# Three 30-year, thirty-paddock runs on a real X server: the window answers in every phase of each.
# As each file's days start ("Running:"), as its sheets are filled ("Exporting to:", which must
# reach the screen) and as it is saved ("Saving:"), the window is covered by another window and
# uncovered, and it repaints itself while the phase lasts (xvfb_phase_watch.py watches and checks).
# A real click on Cancel as the third file's export shows ends the batch: that workbook is never
# written and no temporary file is left. The phases' checks go to SHOTS/phases.txt, a screenshot
# of the end to SHOTS/cancelled.png.
# Usage: xvfb_export_answers.sh PROGRAM EXAMPLES_DIR CLIMATE_DIR SHOTS. Exits 77 (skipped) without
# Xvfb, xdotool or ImageMagick.
set -euo pipefail
xvfb_name=xvfb_export_answers
source "$(dirname "$0")/xvfb_window.sh"
rm -f "$shots"/*.png "$shots"/phases.txt*

cp "$climates/ruakura.silo.txt" "$documents/"
# The dairy rotation's four paddocks repeated to thirty: the sheets of a four-paddock farm fill in
# about a sixth of a second on a fast machine, too short for the watcher to tell "Exporting to:"
# showing while they fill from one that only flashes up as the save starts; thirty paddocks fill
# for over a second.
/usr/bin/python3 - "$examples/dairy_rotation.ztsx" "$documents" <<'FARM'
import re, sys
text = open(sys.argv[1], encoding="utf-8").read()
text = re.sub(r"<dt_Start>[^<]*</dt_Start>", "<dt_Start>01/01/1986</dt_Start>", text)
text = re.sub(r"<dt_End>[^<]*</dt_End>", "<dt_End>31/12/2015</dt_End>", text)
text = text.replace("<NoPaddocks>4</NoPaddocks>", "<NoPaddocks>30</NoPaddocks>", 1)
first, last = text.index("  <qxPaddock1>"), text.index("</qxPaddock4>\n") + len("</qxPaddock4>\n")
paddocks = [re.search(r"  <qxPaddock%d>.*?</qxPaddock%d>\n" % (p, p), text, re.S).group(0) for p in range(1, 5)]
farm = "".join(paddocks[(p - 1) % 4].replace("qxPaddock%d>" % ((p - 1) % 4 + 1), "qxPaddock%d>" % p)
               for p in range(1, 31))
text = text[:first] + farm + text[last:]
for name in ("first", "second", "third"):
    open("%s/%s.ztsx" % (sys.argv[2], name), "w", encoding="utf-8").write(text)
FARM
# On one processor, as a busy machine gives it: the window's thread shares it with the export.
program_prefix="taskset -c $(/usr/bin/python3 -c 'import os; print(min(os.sched_getaffinity(0)))')"
start_program "$work"

make_cover

# Whether the check can tell: a program that does not repaint (stopped here) leaves the cover's
# pixels.
click 76 169  # Load
load_files '"first.ztsx" "second.ztsx" "third.ztsx"'
shot idle
kill -STOP "$app_pid"
cover_up
xdotool windowunmap --sync "$cover"
shot stopped
kill -CONT "$app_pid"
[ "$(differing 974x360+0+0 "$shots/idle.png" "$shots/stopped.png")" -gt 10000 ] ||
  fail "the X server repaints for the program: the repaint check could not fail"
rm -f "$shots/stopped.png"
settle

# The watcher covers and uncovers the window as each phase of each file shows, and Cancel is
# clicked as the third file's export shows. Run once it watches.
/usr/bin/python3 "$(dirname "$0")/xvfb_phase_watch.py" "$window" "$cover" 3 "$shots/phases.txt" 3 &
watch_pid=$!
xvfb_until_within 120 test -e "$shots/phases.txt.watching" || fail "the watcher did not start"
click 76 381  # Run
wait "$watch_pid" || fail "the watcher failed"
cat "$shots/phases.txt"
for expected in "1 running" "1 exporting" "1 saving" "2 running" "2 exporting" "2 saving" "3 running" \
                "3 exporting"; do
  line=$(grep "^$expected " "$shots/phases.txt" || true)
  if [ -z "$line" ]; then
    fail "file ${expected% *}: its ${expected#* } phase never showed on the status line"
    continue
  fi
  read -r _ _ misses after <<<"$line"
  # Repainted while the phase still showed: an "Exporting to:" that only flashes up as the save
  # starts (the sheets filled on the window's thread before it) ends before the window repaints.
  [ "$misses" -eq 0 ] && [ "$after" = "${expected#* }" ] ||
    fail "file ${expected% *}, ${expected#* }: uncovered, $misses pixels were not repainted before the phase ended ($after)"
done

# The Cancel during the third export: the batch ends, with no third workbook and no temporary file.
batch_ended cancelled "$shots/idle.png" "the batch did not end after Cancel"
rm -f "$shots/idle.png"
[ -f "$documents/third.xlsx" ] && fail "the workbook whose export was cancelled was written"
ls -a "$documents" | grep -q '^\.third\.xlsx\.' && fail "the cancelled export left a temporary file"
[ -f "$documents/first.xlsx" ] && [ -f "$documents/second.xlsx" ] || fail "the first two workbooks are missing"
kill "$cover_pid" 2>/dev/null || true
finish
