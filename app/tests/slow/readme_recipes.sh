#!/usr/bin/env bash
# The README's recipes for many files, run as the README writes them, on two simulation files of
# one name in two folders: each recipe must leave both workbooks, each the one its own file gives,
# and the job log or list the recipe promises, and run again over the same folders must replace
# them; the Slurm one is submitted to a stand-in sbatch that runs every task of the array it is
# given, which must be one task a file, and over a folder with no simulation file, where it must
# submit nothing. Then the xargs recipe where a workbook's name is a climate workbook's: that file
# must stay; the xargs recipe with a process given SIGINT: xargs must end 125 with no other file
# run; and the xargs recipe given a Ctrl-C at the terminal: xargs itself ends by it (130), with no
# other file run, while its program finishes its cancel.
# Arguments: the program, README.md, the examples folder and the climate folder.
set -euo pipefail
program=$1 readme=$2 examples=$3 climates=$4
make_workbooks=$(dirname "$0")/../../../platform/office/tests/make_workbooks.py
for tool in parallel /usr/bin/python3; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "readme_recipes: $tool is not installed; skipped"
    exit 77
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/zelto-recipes.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The recipes: the indented code blocks of the many-files section, one block a recipe, with the
# program's path in place of build/app/zeltobatch.
/usr/bin/python3 - "$readme" "$work/recipes" "$program" <<'PY'
import os, sys
readme, out, program = sys.argv[1:4]
text = open(readme, encoding="utf-8").read()
start = text.index("### Many files")
end = text.index("\n### ", start + 1)
blocks, current = [], []
for line in text[start:end].split("\n"):
    if line.startswith("    "):
        current.append(line[4:])
    elif current and line.strip() == "":
        continue
    elif current:
        blocks.append(current)
        current = []
if current:
    blocks.append(current)
os.makedirs(out)
for i, block in enumerate(blocks):
    with open(os.path.join(out, "%d.sh" % i), "w", encoding="utf-8") as f:
        f.write("\n".join(block).replace("build/app/zeltobatch", program) + "\n")
print("readme_recipes: %d recipes" % len(blocks))
if len(blocks) != 3:
    sys.exit("readme_recipes: expected the three recipes (xargs, GNU parallel, Slurm)")
PY

# Slurm's sbatch as the recipe calls it, standing in for a cluster: it runs each task of the array
# (--array=FIRST-LAST) now, one after another, in the folder it is called from, as Slurm runs a
# task where its job was submitted, with SLURM_ARRAY_TASK_ID set and the task's output in
# slurm-JOB_TASK.out; the script comes from the file named or from standard input. sbatch.calls
# gets a line a call, its arguments; sbatch.tasks a line a task: its number and how it ended.
mkdir -p "$work/slurm"
cat >"$work/slurm/sbatch" <<'SH'
#!/bin/bash
echo "$*" >>sbatch.calls
array= script=
for a in "$@"; do
  case $a in
    --array=*) array=${a#--array=} ;;
    --cpus-per-task=*) ;;
    -*) echo "sbatch (stand-in): option $a not known" >&2; exit 1 ;;
    *) script=$a ;;
  esac
done
[[ $array =~ ^([0-9]+)-([0-9]+)$ ]] || { echo "sbatch: error: invalid job array specification: '$array'" >&2; exit 1; }
first=${BASH_REMATCH[1]} last=${BASH_REMATCH[2]}
# The test's lists are short: an array sized for another list is told, not run a thousand times.
((last - first < 100)) || { echo "sbatch (stand-in): an array of $((last - first + 1)) tasks" >&2; exit 1; }
body=$(mktemp)
if [ -n "$script" ]; then cp "$script" "$body"; else cat >"$body"; fi
: >sbatch.tasks
for ((task = first; task <= last; task++)); do
  status=0
  SLURM_ARRAY_JOB_ID=1 SLURM_ARRAY_TASK_ID=$task bash "$body" >"slurm-1_$task.out" 2>&1 || status=$?
  echo "$task $status" >>sbatch.tasks
done
rm -f "$body"
echo "Submitted batch job 1"
SH
chmod +x "$work/slurm/sbatch"

# Two dairy farms of one name in two folders, the second one year shorter so that each workbook
# can be told from the other; each folder holds the climate, as a user keeps it.
make_runs() {
  local dir=$1
  mkdir -p "$dir/runs/a" "$dir/runs/b farm"
  for d in "$dir/runs/a" "$dir/runs/b farm"; do
    cp "$examples/ruakura.silo.txt" "$d/"
  done
  cp "$examples/dairy_farm.ztsx" "$dir/runs/a/"
  sed 's|<dt_End>30/06/2010</dt_End>|<dt_End>30/06/2009</dt_End>|' "$examples/dairy_farm.ztsx" \
    >"$dir/runs/b farm/dairy_farm.ztsx"
  cmp -s "$examples/dairy_farm.ztsx" "$dir/runs/b farm/dairy_farm.ztsx" && { echo "no end date to shorten"; exit 1; }
  return 0
}

# Each workbook a recipe wrote is the one its simulation file gives alone: run each file alone
# into a folder of its own and compare every cell but the export's date.
check_books() {
  local dir=$1 pair ztsx i=0
  shift
  for pair in "$@"; do
    ztsx=${pair%%=*}
    mkdir -p "$dir/alone$i"
    "$program" --locale C -o "$dir/alone$i" "$dir/$ztsx" >/dev/null 2>&1
    /usr/bin/python3 - "$dir/${pair#*=}" "$dir/alone$i/$(basename "$ztsx" .ztsx).xlsx" <<'PY' || return 1
import os, sys, openpyxl
made, alone = sys.argv[1:3]
if not os.path.isfile(made):
    sys.exit("readme_recipes: no workbook %s" % made)
def cells(path):
    wb = openpyxl.load_workbook(path, read_only=True)
    return {ws.title: [[c for c in row if not (isinstance(c, str) and c.startswith("Simulation export"))]
                       for row in ws.iter_rows(values_only=True)] for ws in wb.worksheets}
if cells(made) != cells(alone):
    sys.exit("readme_recipes: %s is not the workbook its file gives alone" % made)
PY
    i=$((i + 1))
  done
}

# Runs a recipe in its folder, the Slurm one submitted to the stand-in sbatch: there each file must
# have had one task, and each task must have ended 0 with its file "Done" in its output.
run_recipe() {
  local recipe=$1 dir=$2 name task status files tasks
  name=$(basename "$recipe" .sh)
  (cd "$dir" && PATH="$work/slurm:$PATH" bash "$recipe") 2>"$dir/stderr" ||
    { echo "recipe $name failed:"; cat "$dir/stderr"; return 1; }
  if grep -q SLURM_ARRAY_TASK_ID "$recipe"; then
    [ -f "$dir/sbatch.tasks" ] || { echo "recipe $name: no job was submitted"; return 1; }
    files=$(find "$dir/runs" -name '*.ztsx' | wc -l)
    tasks=$(wc -l <"$dir/sbatch.tasks")
    [ "$tasks" -eq "$files" ] || { echo "recipe $name: $tasks tasks for $files files"; return 1; }
    while read -r task status; do
      [ "$status" -eq 0 ] || { echo "recipe $name: task $task ended $status:"; cat "$dir/slurm-1_$task.out"; return 1; }
      grep -q "Done" "$dir/slurm-1_$task.out" || { echo "recipe $name: task $task: no file Done"; return 1; }
    done <"$dir/sbatch.tasks"
  fi
}

failed=0
for recipe in "$work"/recipes/*.sh; do
  name=$(basename "$recipe" .sh)
  dir="$work/run$name"
  make_runs "$dir"
  if grep -q -- ' -s' "$recipe"; then
    books=("runs/a/dairy_farm.ztsx=runs/a/dairy_farm.xlsx" "runs/b farm/dairy_farm.ztsx=runs/b farm/dairy_farm.xlsx")
  else
    books=("runs/a/dairy_farm.ztsx=out/runs/a/dairy_farm.xlsx" "runs/b farm/dairy_farm.ztsx=out/runs/b farm/dairy_farm.xlsx")
  fi
  # Run twice over the same folders, as a user reruns a batch over yesterday's output: the second
  # run replaces each workbook of the first (a new file in its place).
  run_recipe "$recipe" "$dir" || failed=1
  first=$(for pair in "${books[@]}"; do stat -c %i "$dir/${pair#*=}" 2>/dev/null || echo none; done)
  run_recipe "$recipe" "$dir" || failed=1
  again=$(for pair in "${books[@]}"; do stat -c %i "$dir/${pair#*=}" 2>/dev/null || echo none; done)
  paste <(echo "$first") <(echo "$again") | while read -r a b; do
    [ "$a" != none ] && [ "$a" != "$b" ] || { echo "recipe $name: the rerun did not replace a workbook"; exit 1; }
  done || failed=1
  if ! grep -q SLURM_ARRAY_TASK_ID "$recipe" && ! grep -q -- ' -s' "$recipe"; then
    # The job log has a line a file, each with exit status 0, and each file's list names it.
    if [ "$(awk -F'\t' 'NR > 1 && $7 == 0' "$dir/out/jobs.log" | wc -l)" -ne 2 ]; then
      echo "recipe $name: the job log does not show two files ending 0:"; cat "$dir/out/jobs.log"; failed=1
    fi
    for d in "runs/a" "runs/b farm"; do
      grep -q "Done" "$dir/out/$d/dairy_farm.list" || { echo "recipe $name: no list for $d"; failed=1; }
      grep -q "1 done" "$dir/out/$d/dairy_farm.log" || { echo "recipe $name: no summary for $d"; failed=1; }
    done
  fi
  check_books "$dir" "${books[@]}" || failed=1
  echo "readme_recipes: recipe $name: $(cat "$recipe" | grep -c .) lines, run twice, workbooks checked"
done

# The Slurm recipe over a folder that holds no simulation file: it submits nothing (sbatch refuses
# the array an empty list would size, 0--1), says so and ends 0.
slurm_recipe=$(grep -l SLURM_ARRAY_TASK_ID "$work"/recipes/*.sh)
dir="$work/empty"
mkdir -p "$dir/runs"
rc=0
(cd "$dir" && PATH="$work/slurm:$PATH" bash "$slurm_recipe") >"$dir/stdout" 2>"$dir/stderr" || rc=$?
[ "$rc" -eq 0 ] || { echo "empty list: the Slurm recipe ended $rc:"; cat "$dir/stderr"; failed=1; }
[ ! -e "$dir/sbatch.calls" ] || { echo "empty list: sbatch was called with: $(cat "$dir/sbatch.calls")"; failed=1; }
grep -q "nothing submitted" "$dir/stderr" || { echo "empty list: not told:"; cat "$dir/stderr"; failed=1; }
echo "readme_recipes: the Slurm recipe over no simulation file checked"

# The xargs recipe, one file a process, over a folder where one file's workbook would have the name
# of another's climate workbook: runs/a/farm.ztsx with -s would write runs/a/farm.xlsx, which
# runs/a/site.ztsx reads. The process of farm.ztsx checks only its own file, yet refuses it: the
# name is taken by a file that is no results workbook of the program. The climate workbook stays,
# site.ztsx runs on it, and the recipe's exit status tells that a file did not end "Done".
xargs_recipe=$(grep -l xargs "$work"/recipes/*.sh)
dir="$work/climate"
mkdir -p "$dir/runs/a"
cp "$examples/ruakura.silo.txt" "$dir/runs/a/"
cp "$examples/dairy_farm.ztsx" "$dir/runs/a/farm.ztsx"
/usr/bin/python3 "$make_workbooks" "$dir/runs/a" "$examples/ruakura.silo.txt" >/dev/null
mv "$dir/runs/a/climate.xlsx" "$dir/runs/a/farm.xlsx"
cp "$dir/runs/a/farm.xlsx" "$dir/climate.kept"
sed -e 's|<UseSILO>TRUE</UseSILO>|<UseSILO>FALSE</UseSILO>|' \
  -e 's|<SILO_ClimateFileName>ruakura.silo.txt</SILO_ClimateFileName>|<Excel_ClimateFileName>farm.xlsx</Excel_ClimateFileName><Excel_ClimateWS>Site</Excel_ClimateWS><col_dt>1</col_dt><col_rain>2</col_rain><col_Tmn>3</col_Tmn><col_Tmx>4</col_Tmx><col_RS>5</col_RS><col_VP>6</col_VP><col_WS>7</col_WS><col_CO2>8</col_CO2>|' \
  "$examples/dairy_farm.ztsx" >"$dir/runs/a/site.ztsx"
rc=0
(cd "$dir" && bash "$xargs_recipe") >"$dir/stdout" 2>"$dir/stderr" || rc=$?
if [ "$rc" -ne 123 ]; then
  echo "climate case: the xargs recipe ended $rc, not 123 (a file that did not end Done):"; cat "$dir/stderr"; failed=1
fi
cmp -s "$dir/climate.kept" "$dir/runs/a/farm.xlsx" || { echo "climate case: the climate workbook was replaced"; failed=1; }
told="zeltobatch: file 1 would write its workbook over $dir/runs/a/farm.xlsx, which is not a results workbook of this program (a workbook this program did not write)"
grep -qF "$told" "$dir/stderr" || { echo "climate case: not told why:"; cat "$dir/stderr"; failed=1; }
grep -qF "site.xlsx"$'\t'"Harvello"$'\t'"Done" "$dir/stdout" || { echo "climate case: site.ztsx did not end Done:"; cat "$dir/stdout"; failed=1; }
check_books "$dir" "runs/a/site.ztsx=runs/a/site.xlsx" || failed=1
echo "readme_recipes: the xargs recipe beside a climate workbook checked"

# The xargs recipe interrupted, on a machine of one processor (an nproc that says 1 stands in for
# it), over three files, once its first file's days run: in one case that file's process alone is
# given SIGINT (a kill, a scheduler), in the other the recipe's whole job, as a Ctrl-C at the
# terminal sends it. The process cancels and ends by the signal. Given to it alone, xargs sees that
# and ends 125 (a command killed by a signal), saying so; at the terminal, xargs gets the signal
# too and ends by it at once (the recipe's shell then ends 130), and the process finishes its cancel
# after it. Either way no other file starts and nothing is left of the cancelled one. The program
# runs through a wrapper that notes its process id, the program's once it execs.
mkdir -p "$work/one-processor"
printf '#!/bin/sh\necho 1\n' >"$work/one-processor/nproc"
chmod +x "$work/one-processor/nproc"
# A job of its own, which keeps SIGINT as a terminal's job does (a background job of a shell
# without job control starts with SIGINT ignored, which the program keeps ignored).
set -m
for sent in program terminal; do
  dir="$work/interrupted-$sent"
  mkdir -p "$dir/runs/a"
  printf '#!/bin/bash\necho $$ >>"%s/pids"\nexec "%s" "$@"\n' "$dir" "$program" >"$dir/noted"
  chmod +x "$dir/noted"
  cp "$examples/ruakura.silo.txt" "$dir/runs/a/"
  for f in x y z; do cp "$examples/dairy_farm.ztsx" "$dir/runs/a/$f.ztsx"; done
  recipe_text=$(<"$xargs_recipe")
  printf '%s\n' "${recipe_text//"$program"/"$dir/noted"}" >"$dir/recipe.sh"
  (cd "$dir" && PATH="$work/one-processor:$PATH" exec bash "$dir/recipe.sh") >"$dir/stdout" 2>"$dir/stderr" &
  job=$!
  until grep -q "File 1 of 1: 1 Jul 2005" "$dir/stderr" 2>/dev/null; do
    kill -0 "$job" 2>/dev/null || break
    sleep 0.01
  done
  if [ "$sent" = program ]; then
    [ -s "$dir/pids" ] && kill -INT "$(head -n 1 "$dir/pids")"
    expected=125
  else
    kill -INT -- "-$job" 2>/dev/null || true
    expected=130
  fi
  rc=0
  wait "$job" || rc=$?
  # A process xargs left behind finishes its cancel in the job's process group.
  while kill -0 -- "-$job" 2>/dev/null; do sleep 0.01; done
  what="interrupted case ($sent)"
  if [ "$rc" -ne "$expected" ]; then echo "$what: the xargs recipe ended $rc, not $expected:"; cat "$dir/stderr"; failed=1; fi
  [ "$(wc -l <"$dir/pids")" -eq 1 ] || { echo "$what: $(wc -l <"$dir/pids") processes ran"; failed=1; }
  if [ "$sent" = program ]; then
    grep -q "terminated by signal 2" "$dir/stderr" || { echo "$what: xargs did not tell the signal"; failed=1; }
  fi
  grep -q "^File 1 of 1: Cancelled" "$dir/stderr" || { echo "$what: no file cancelled"; cat "$dir/stderr"; failed=1; }
  # The cancelled file's row, with an empty status, is printed however xargs ended.
  grep -q "x\.ztsx"$'\t'".*"$'\t'"Harvello"$'\t'"$" "$dir/stdout" || { echo "$what: no list:"; cat "$dir/stdout"; failed=1; }
  left=$(find "$dir/runs" -name '*.xlsx' -o -name '*zeltobatch-save*')
  [ -z "$left" ] || { echo "$what: left: $left"; failed=1; }
  echo "readme_recipes: the xargs recipe interrupted ($sent given SIGINT) checked"
done
set +m
exit $failed
