#!/usr/bin/env bash
# Throughput of many simulation files: one batch in one process against one process per file, eight
# at a time (xargs -P 8, as the README shows), with and without the paddock team. 48 files: the six
# examples seven times each and a 30-paddock dairy rotation (made from the four-paddock example)
# six times. The team is left out by giving each process one processor (taskset), which is also
# how a job array's one-core task runs; "8 processes, team" gives each process every processor.
# Every workbook of every way is compared with the one-process batch's (the Info sheet's export
# time aside), so a way that is faster but different would show.
# Usage: bench/parallel_files.sh PROGRAM [EXAMPLES_DIR [CLIMATE_DIR]]; prints one line a way.
set -euo pipefail
program=$(realpath "$1")
root=$(cd "$(dirname "$0")/.." && pwd)
examples=${2:-$root/examples}
climates=${3:-$root/testdata/climate}
jobs=${JOBS:-8}
work=$(mktemp -d "${TMPDIR:-/tmp}/zelto-parallel.XXXXXX")
trap 'rm -rf "$work"' EXIT

runs="$work/runs"
mkdir -p "$runs"
cp "$climates/ruakura.silo.txt" "$climates/dalby.silo.txt" "$runs/"
for name in dairy_farm dairy_rotation sheep_set_stocked cutting_trial wheat_crop old_build_rotation; do
  for k in 1 2 3 4 5 6 7; do cp "$examples/$name.ztsx" "$runs/${name}_$k.ztsx"; done
done
# The four-paddock rotation grown to the thirty paddocks a file can hold: paddocks 5 to 30 are
# copies of paddock 2, every paddock may be cut, and the herd grows with the farm.
/usr/bin/python3 - "$examples/dairy_rotation.ztsx" "$runs/farm30_1.ztsx" <<'EOF'
import re, sys
text = open(sys.argv[1], encoding="utf-8").read()
text = text.replace("<NoPaddocks>4</NoPaddocks>", "<NoPaddocks>30</NoPaddocks>")
text = text.replace("<ImplementCut_pdk>TRUE;TRUE;TRUE;TRUE;</ImplementCut_pdk>",
                    "<ImplementCut_pdk>" + "TRUE;" * 30 + "</ImplementCut_pdk>")
text = re.sub(r"<NoAnimals3>12;", "<NoAnimals3>90;", text)
second = re.search(r"<qxPaddock2>(.*?)</qxPaddock2>", text, re.S).group(1)
extra = "".join(f"<qxPaddock{p}>{second}</qxPaddock{p}>\n  " for p in range(5, 31))
end = text.index("</qxPaddock4>") + len("</qxPaddock4>")
text = text[:end] + "\n  " + extra + text[end:]
open(sys.argv[2], "w", encoding="utf-8").write(text)
EOF
for k in 2 3 4 5 6; do cp "$runs/farm30_1.ztsx" "$runs/farm30_$k.ztsx"; done
files=$(find "$runs" -name '*.ztsx' | sort)
count=$(echo "$files" | wc -l)

# way NAME COMMAND...: the command run over the files, timed; its workbooks in $work/out-NAME.
way() {
  local name=$1
  shift
  mkdir -p "$work/out-$name"
  local start end
  start=$(date +%s.%N)
  /usr/bin/time -f "%U %S" -o "$work/time-$name" "$@" >"$work/log-$name" 2>&1 || {
    echo "$name: failed"
    tail -5 "$work/log-$name"
    exit 1
  }
  end=$(date +%s.%N)
  read -r user sys <"$work/time-$name"
  awk -v n="$name" -v c="$count" -v w="$(echo "$end - $start" | bc)" -v cpu="$(echo "$user + $sys" | bc)" \
    'BEGIN { printf "%-26s %3d files  wall %7.1f s  cpu %7.1f s  %.3f files/s\n", n, c, w, cpu, c / w }'
}

echo "$(nproc) processors; load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
export LC_ALL=C ZELTO_SETTINGS_FILE="$work/settings.reg" XDG_DATA_HOME="$work/data"
way "1 process, team" bash -c "echo '$files' | xargs -d '\n' '$program' --locale C -o '$work/out-1 process, team'"
way "1 process, one processor" bash -c "echo '$files' | xargs -d '\n' taskset -c 0 '$program' --locale C -o '$work/out-1 process, one processor'"
way "$jobs processes, team" bash -c "echo '$files' | xargs -d '\n' -P $jobs -n 1 '$program' --locale C -o '$work/out-$jobs processes, team'"
way "$jobs processes, one each" bash -c "echo '$files' | xargs -d '\n' -P $jobs -n 1 --process-slot-var=SLOT \
  sh -c 'taskset -c \$((SLOT % $(nproc))) \"\$0\" --locale C -o \"$work/out-$jobs processes, one each\" \"\$1\"' '$program'"

# Every way wrote the same workbooks.
for out in "$work"/out-*; do
  [ "$out" = "$work/out-1 process, team" ] && continue
  for book in "$work/out-1 process, team"/*.xlsx; do
    /usr/bin/python3 "$root/app/window/tests/same_workbook.py" "$book" "$out/$(basename "$book")" >/dev/null ||
      echo "differs: $(basename "$out") $(basename "$book")"
  done
done
