#!/usr/bin/env bash
# A file refused for want of memory is told on the status line at the end of the batch, with the
# memory it asked, without a row being chosen. The program runs its window under an address-space
# limit (ulimit -v) of 900 MiB, room for the window and for the dairy farm, but not for the
# four-paddock rotation over 150 years; through the real Load dialog the drive loads both and runs
# them: the farm ends "Done", the rotation "Simulation error", and the status line, blank while
# the files load and blank before the run, then shows the refusal (screenshot refused.png).
# Usage: xvfb_memory_refusal.sh PROGRAM EXAMPLES_DIR CLIMATE_DIR SHOTS. Exits 77 (skipped) without
# Xvfb, xdotool or ImageMagick.
set -euo pipefail
xvfb_name=xvfb_memory_refusal
source "$(dirname "$0")/xvfb_window.sh"

limit_kb=$((900 << 10))
runs="$documents"
cp "$climates/ruakura.silo.txt" "$examples/dairy_farm.ztsx" "$runs/"
# The rotation over 1901-2050 on Ruakura's thirty years repeated: year y takes the weather of
# 1986 + (y - 1901) mod 30 (28 February for a leap day the source year lacks).
/usr/bin/python3 - "$climates/ruakura.silo.txt" "$runs/long.silo.txt" <<'PY'
import datetime, re, sys
header, days = [], {}
for line in open(sys.argv[1]):
    m = re.match(r"^(\d{8})\s+\S+\s+\S+(.*)$", line.rstrip("\n"))
    if m:
        days[m.group(1)] = m.group(2)
    elif not days:
        header.append(line.rstrip("\n"))
out = open(sys.argv[2], "w")
for h in header:
    out.write(h + "\n")
d, end = datetime.date(1901, 1, 1), datetime.date(2050, 12, 31)
while d <= end:
    source = 1986 + (d.year - 1901) % 30
    day = 28 if (d.month, d.day) == (2, 29) and source % 4 != 0 else d.day
    weather = days["%04d%02d%02d" % (source, d.month, day)]
    out.write("%04d%02d%02d %d %d-%02d-%d%s\n" % (d.year, d.month, d.day, d.timetuple().tm_yday, d.day,
                                                  d.month, d.year, weather))
    d += datetime.timedelta(days=1)
PY
sed -e 's|<dt_Start>01/01/2010</dt_Start><dt_End>31/12/2013</dt_End>|<dt_Start>01/01/1901</dt_Start><dt_End>31/12/2050</dt_End>|' \
  -e 's|ruakura.silo.txt|long.silo.txt|' "$examples/dairy_rotation.ztsx" >"$runs/long_rotation.ztsx"
grep -q "01/01/1901" "$runs/long_rotation.ztsx" || { fail "the rotation's dates were not widened"; finish; }
rm -f "$shots/refused.png" "$shots/row.png" "$shots/before.png"

# The program started in FOLDER under the limit.
start_program() {
  [ -n "$xvfb_pid" ] || xvfb_start 1280x1024x24
  program_environment
  (cd "$1" && ulimit -v "$limit_kb" && exec "$program") >"$work/program.log" 2>&1 &
  app_pid=$!
  window=$(find_window "Harvello Batch")
  settle
}
start_program "$work"
click 76 169  # Load
load_files '"dairy_farm.ztsx" "long_rotation.ztsx"'
shot_steady before
status_blank || fail "the status line is not blank before the run"
click 76 381  # Run
xvfb_until test -f "$runs/dairy_farm.xlsx" || fail "the dairy farm's workbook was not written"
batch_ended refused "$shots/before.png" "the batch did not end"
settle
shot_steady refused
rm -f "$shots/before.png"
[ ! -f "$runs/long_rotation.xlsx" ] || fail "the rotation over 150 years ran under $((limit_kb >> 10)) MiB"
# Nothing chosen: the status line tells the refusal by itself.
status_blank && fail "the status line is blank after a file was refused for memory (refused.png)"
finish
