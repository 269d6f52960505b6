#!/usr/bin/env bash
# The README's recipes for many files, run as the README writes them, on two simulation files of
# one name in two folders: each recipe must leave both workbooks, each the one its own file gives,
# and the job log or list the recipe promises, and run again over the same folders must replace
# them. The Slurm recipe (its list, then its submission) goes to a stand-in sbatch that queues the
# array's tasks and runs them later, refusing an array past the MaxArraySize it is given: over
# 2,500 files each file must run once, in list order; a second submission from the same folder
# while the first one's tasks wait must leave the first one's files as they were; the rerun recipe
# must list the files that did not end "Done" (a file that failed, the files of a lost task), in
# list order, and their submission must run them; a file that fails again must then be listed by
# the rerun's submission alone, so that the lists joined name each file once; over a folder with
# no simulation file it must submit nothing. Then the xargs recipe where a workbook's name is a
# climate workbook's: that file must stay; the xargs recipe with a process given SIGINT: xargs must
# end 125 with no other file run; and the xargs recipe given a Ctrl-C at the terminal: xargs itself
# ends by it (130), with no other file run, while its program finishes its cancel. The xargs rerun
# recipe must run again, each once, exactly the files that did not end "Done", those a signal left
# unstarted among them, whatever their names hold, and nothing once all are done.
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
# program's path in place of build/app/zeltobatch, each named by what it runs: xargs and its
# rerun, parallel, the Slurm list, its submission and the rerun list.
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
def name(block):
    body = "\n".join(block)
    if "sbatch" in body:
        return "slurm-submit"
    if "rerun.list" in body:
        return "slurm-rerun"
    if "xargs.rerun" in body:
        return "xargs-rerun"
    if "xargs" in body:
        return "xargs"
    if "parallel" in body:
        return "parallel"
    if "files.list" in body:
        return "slurm-list"
    return "unknown"
names = [name(b) for b in blocks]
print("readme_recipes: recipes " + ", ".join(names))
if sorted(names) != sorted(["xargs", "xargs-rerun", "parallel", "slurm-list", "slurm-submit", "slurm-rerun"]):
    sys.exit("readme_recipes: expected the six code blocks (xargs, its rerun, GNU parallel, the Slurm "
             "list, its submission and the rerun list), one of each")
os.makedirs(out)
for n, block in zip(names, blocks):
    with open(os.path.join(out, n + ".sh"), "w", encoding="utf-8") as f:
        f.write("\n".join(block).replace("build/app/zeltobatch", program) + "\n")
PY
# The Slurm recipe as a user runs it: the list, then its submission.
cat "$work/recipes/slurm-list.sh" "$work/recipes/slurm-submit.sh" >"$work/recipes/slurm.sh"
mv "$work/recipes/slurm-submit.sh" "$work/slurm-submit.sh"
rm "$work/recipes/slurm-list.sh"
mv "$work/recipes/slurm-rerun.sh" "$work/slurm-rerun.sh"
mv "$work/recipes/xargs-rerun.sh" "$work/xargs-rerun.sh"

# Slurm as the recipes meet it, standing in for a cluster. `scontrol show config` tells the
# MaxArraySize the test gives. sbatch takes the script (a file, with its arguments, or standard
# input) and the array (--array=FIRST-LAST), refusing one whose last index is not below
# MaxArraySize, as Slurm does, and queues its tasks: run_queue runs them later, job after job and
# task after task, each in the folder its job was submitted from, with SLURM_ARRAY_JOB_ID and
# SLURM_ARRAY_TASK_ID set and its output in --output (%A the job, %a the task; by default
# slurm-%A_%a.out). Each job keeps, in the queue's folder, its script as submitted (Slurm copies it
# then), its arguments, and `tasks`, a line a task run: its number and how it ended. A task
# listed in the queue's `lost` file ("JOB TASK") never runs, as on a node lost before it started.
mkdir -p "$work/slurm"
cat >"$work/slurm/scontrol" <<'SH'
#!/bin/bash
[ "$*" = "show config" ] || { echo "scontrol (stand-in): $* not known" >&2; exit 1; }
printf 'MaxArraySize            = %s\nMaxJobCount             = 10000\n' "$SLURM_STANDIN_MAX_ARRAY_SIZE"
SH
cat >"$work/slurm/sbatch" <<'SH'
#!/bin/bash
queue=$SLURM_STANDIN_QUEUE
echo "$*" >>"$queue/calls"
array= output=slurm-%A_%a.out script=
while [ $# -gt 0 ]; do
  case $1 in
    --array=*) array=${1#--array=} ;;
    --cpus-per-task=*) ;;
    --output=*) output=${1#--output=} ;;
    -*) echo "sbatch (stand-in): option $1 not known" >&2; exit 1 ;;
    *) script=$1; shift; break ;;
  esac
  shift
done
if ! [[ $array =~ ^([0-9]+)-([0-9]+)$ ]] || ((BASH_REMATCH[1] > BASH_REMATCH[2])); then
  echo "sbatch: error: the job array '$array' is not one this stand-in takes" >&2
  exit 1
fi
first=${BASH_REMATCH[1]} last=${BASH_REMATCH[2]}
if ((last >= SLURM_STANDIN_MAX_ARRAY_SIZE)); then
  echo "sbatch: error: Batch job submission failed: the job array passes MaxArraySize" >&2
  exit 1
fi
id=$(($(cat "$queue/last" 2>/dev/null || echo 1000) + 1))
echo "$id" >"$queue/last"
mkdir "$queue/$id"
if [ -n "$script" ]; then cp "$script" "$queue/$id/script"; else cat >"$queue/$id/script"; fi
for a in "$@"; do printf '%s\0' "$a"; done >"$queue/$id/args"
echo "$first $last" >"$queue/$id/array"
pwd >"$queue/$id/dir"
echo "$output" >"$queue/$id/output"
echo "$id" >>"$queue/jobs"
echo "Submitted batch job $id"
SH
chmod +x "$work/slurm/sbatch" "$work/slurm/scontrol"

# Runs what the queue in $1 holds, then empties it: the jobs one after another, the tasks of each
# side by side as a cluster runs them, one a processor.
cat >"$work/slurm/run-task" <<'SH'
#!/bin/bash
queue=$1 id=$2 task=$3
out=$(<"$queue/$id/output")
out=${out//%A/$id}
out=${out//%a/$task}
mapfile -d '' args <"$queue/$id/args"
status=0
(cd "$(<"$queue/$id/dir")" &&
  SLURM_ARRAY_JOB_ID=$id SLURM_ARRAY_TASK_ID=$task exec bash "$queue/$id/script" "${args[@]}" >"$out" 2>&1) ||
  status=$?
echo "$task $status" >>"$queue/$id/tasks"
SH
chmod +x "$work/slurm/run-task"
run_queue() {
  local queue=$1 id first last task
  [ -f "$queue/jobs" ] || return 0
  while read -r id; do
    read -r first last <"$queue/$id/array"
    for ((task = first; task <= last; task++)); do
      grep -qx "$id $task" "$queue/lost" 2>/dev/null || echo "$task"
    done | xargs -P "$(nproc)" -n 1 "$work/slurm/run-task" "$queue" "$id"
  done <"$queue/jobs"
  rm "$queue/jobs"
}

# Runs the Slurm recipe (or the recipe file $3) in folder $1 with the MaxArraySize $2, its queue in
# $1/.queue, without running the queue.
submit() {
  local dir=$1 max=$2 recipe=${3:-$work/recipes/slurm.sh}
  mkdir -p "$dir/.queue"
  (cd "$dir" && PATH="$work/slurm:$PATH" SLURM_STANDIN_QUEUE="$dir/.queue" SLURM_STANDIN_MAX_ARRAY_SIZE=$max \
    bash "$recipe")
}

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

# Checks job $2 queued in folder $1 (its queue in $1/.queue) ran: each file of its own list once, in
# list order, each task ending 0 (with $3 = all) or as each of its files ended. Its list is the copy
# in the job's folder, the script's first argument.
check_job() {
  local dir=$1 id=$2 every=${3:-all} job expected ran task status
  job=$(head -z -n 1 "$dir/.queue/$id/args" | tr -d '\0')
  expected=$(tr '\0' '\n' <"$dir/$job/files.list")
  ran=$(ran_files_of "$dir" "$id")
  if [ "$ran" != "$expected" ]; then
    echo "job $id: the files run are not its list, each once in list order:"
    diff <(echo "$expected") <(echo "$ran") | head -20 || true
    return 1
  fi
  if [ "$every" = all ]; then
    while read -r task status; do
      [ "$status" -eq 0 ] || { echo "job $id: task $task ended $status"; return 1; }
    done < <(sort -n "$dir/.queue/$id/tasks")
  fi
}

# The files job $2 queued in folder $1 ran, in list order, as its list names them: the rows of the
# file lists its tasks' processes printed (a file that could not be read has its row too).
ran_files_of() {
  local dir=$1 id=$2 task status out
  [ -f "$dir/.queue/$id/tasks" ] || return 0
  while read -r task status; do
    out=$(<"$dir/.queue/$id/output")
    out=${out//%A/$id}
    out=${out//%a/$task}
    awk -F'\t' '$1 ~ /^[0-9]+$/ {print $2}' "$dir/$out" | sed "s|^$dir/||"
  done < <(sort -n "$dir/.queue/$id/tasks")
}

# Runs a recipe in its folder, the Slurm one submitted to the stand-in and its queue run: there
# each file must have run once, in list order, and each task must have ended 0.
run_recipe() {
  local recipe=$1 dir=$2 name id
  name=$(basename "$recipe" .sh)
  if [ "$name" = slurm ]; then
    submit "$dir" 1001 2>"$dir/stderr" || { echo "recipe $name failed:"; cat "$dir/stderr"; return 1; }
    id=$(cat "$dir/.queue/last")
    run_queue "$dir/.queue"
    check_job "$dir" "$id" || { echo "recipe $name: job $id"; return 1; }
  else
    (cd "$dir" && bash "$recipe") 2>"$dir/stderr" || { echo "recipe $name failed:"; cat "$dir/stderr"; return 1; }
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
  if [ "$name" = parallel ]; then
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
dir="$work/empty"
mkdir -p "$dir/runs"
rc=0
submit "$dir" 1001 >"$dir/stdout" 2>"$dir/stderr" || rc=$?
[ "$rc" -eq 0 ] || { echo "empty list: the Slurm recipe ended $rc:"; cat "$dir/stderr"; failed=1; }
[ ! -e "$dir/.queue/calls" ] || { echo "empty list: sbatch was called with: $(cat "$dir/.queue/calls")"; failed=1; }
grep -q "nothing submitted" "$dir/stderr" || { echo "empty list: not told:"; cat "$dir/stderr"; failed=1; }
echo "readme_recipes: the Slurm recipe over no simulation file checked"

# The Slurm recipe over 2,500 files, more than a MaxArraySize of 1001 lets one task a file, in 25
# folders of 100 one-day farms beside their climate. The first submission's tasks wait in the
# queue while a second list (a folder of three more farms) is made and submitted from the same
# folder; then the queue runs, with three files made unreadable and one task of the first job lost
# before it ran. Each job must run its own list: every file once, in list order, whatever the
# other submitted. The rerun recipe must then list, for the first job, exactly the unreadable files
# and the lost task's, in list order, and for the second none; submitted as the README says, with
# two of the three files mended, that list runs, each file once. The file still unreadable must
# then be listed by that rerun's submission alone (the last that ran it), so that every
# submission's list joined names it once; mended, the joined list runs it, and ends "Done".
dir="$work/many"
mkdir -p "$dir/runs"
sed 's|<dt_End>30/06/2010</dt_End>|<dt_End>01/07/2005</dt_End>|' "$examples/dairy_farm.ztsx" >"$work/one-day.ztsx"
cmp -s "$examples/dairy_farm.ztsx" "$work/one-day.ztsx" && { echo "no end date to shorten"; exit 1; }
for ((d = 0; d < 25; d++)); do
  printf -v folder '%s/runs/site %02d' "$dir" "$d"
  mkdir -p "$folder"
  cp "$examples/ruakura.silo.txt" "$folder/"
  names=()
  for ((f = 0; f < 100; f++)); do printf -v 'names[f]' '%s/farm %03d.ztsx' "$folder" "$f"; done
  tee "${names[@]}" <"$work/one-day.ztsx" >/dev/null
done
submit "$dir" 1001 >"$dir/stdout1" 2>"$dir/stderr1" || { echo "many: the submission failed:"; cat "$dir/stderr1"; failed=1; }
if [ ! -f "$dir/.queue/last" ]; then
  echo "many: no job was queued:"
  cat "$dir/stderr1"
  exit 1
fi
first=$(cat "$dir/.queue/last")
job1=$(head -z -n 1 "$dir/.queue/$first/args" | tr -d '\0')
cp "$dir/$job1/files.list" "$work/first.list"
[ "$(tr -cd '\0' <"$work/first.list" | wc -c)" -eq 2500 ] || { echo "many: the first list does not hold the 2,500 files"; failed=1; }
read -r a b <"$dir/.queue/$first/array"
echo "readme_recipes: 2,500 files submitted as the array $a-$b"
# The second list, as a user makes one for another folder, submitted from the same folder.
mkdir -p "$dir/later"
cp "$examples/ruakura.silo.txt" "$dir/later/"
for f in x y z; do cp "$work/one-day.ztsx" "$dir/later/$f.ztsx"; done
(cd "$dir" && find later -name '*.ztsx' -print0 | sort -z >files.list)
submit "$dir" 1001 "$work/slurm-submit.sh" >"$dir/stdout2" 2>"$dir/stderr2" || { echo "many: the second submission failed:"; cat "$dir/stderr2"; failed=1; }
second=$(cat "$dir/.queue/last")
[ "$second" != "$first" ] || { echo "many: the second list was not submitted"; failed=1; }
cmp -s "$work/first.list" "$dir/$job1/files.list" || { echo "many: the second submission changed the first one's list"; failed=1; }
# Three files made unreadable and a task lost, then the queue runs.
mapfile -d '' listed <"$work/first.list"
broken=("${listed[10]}" "${listed[1234]}" "${listed[2499]}")
for f in "${broken[@]}"; do : >"$dir/$f"; done
echo "$first 500" >"$dir/.queue/lost"
run_queue "$dir/.queue"
# The first job: every file once in list order but the lost task's, which never ran.
per=$(((2500 + 1001 - 1) / 1001))
expected=$(for ((i = 0; i < 2500; i++)); do ((i / per == 500)) || echo "${listed[i]}"; done)
ran=$(ran_files_of "$dir" "$first")
if [ "$ran" != "$expected" ]; then
  echo "many: job $first did not run its list's files (the lost task's aside) once each in list order:"
  diff <(echo "$expected") <(echo "$ran") | head -20 || true
  failed=1
fi
while read -r task status; do
  holds_broken=0
  for f in "${broken[@]}"; do
    for ((i = task * per; i < task * per + per && i < 2500; i++)); do [ "${listed[i]}" != "$f" ] || holds_broken=1; done
  done
  [ "$status" -eq "$holds_broken" ] || { echo "many: task $task ended $status"; failed=1; }
done <"$dir/.queue/$first/tasks"
[ "$(wc -l <"$dir/.queue/$first/tasks")" -eq $((b - a)) ] || { echo "many: not every task but the lost one ran"; failed=1; }
check_job "$dir" "$second" || failed=1
for f in x y z; do [ -f "$dir/out/later/$f.xlsx" ] || { echo "many: no workbook for later/$f.ztsx"; failed=1; }; done
echo "readme_recipes: two submissions from one folder: each ran its own list, in list order"
# The rerun list: the unreadable files and the lost task's, in list order.
(cd "$dir" && bash "$work/slurm-rerun.sh") >"$dir/rerun.out" 2>&1 || { echo "many: the rerun recipe failed:"; cat "$dir/rerun.out"; failed=1; }
expected=$(for ((i = 0; i < 2500; i++)); do
  keep=0
  ((i / per == 500)) && keep=1
  for f in "${broken[@]}"; do [ "${listed[i]}" != "$f" ] || keep=1; done
  ((keep == 0)) || echo "${listed[i]}"
done)
got=$(tr '\0' '\n' <"$dir/$job1/rerun.list")
[ "$got" = "$expected" ] || { echo "many: the rerun list is not the files that did not end Done:"; diff <(echo "$expected") <(echo "$got") | head || true; failed=1; }
job2=$(head -z -n 1 "$dir/.queue/$second/args" | tr -d '\0')
[ ! -s "$dir/$job2/rerun.list" ] || { echo "many: the second job's rerun list is not empty"; failed=1; }
# Two of the three mended, the rerun list submitted as the README says: it runs, each file once,
# and the file still unreadable fails again.
cp "$work/one-day.ztsx" "$dir/${broken[0]}"
cp "$work/one-day.ztsx" "$dir/${broken[2]}"
cp "$dir/$job1/rerun.list" "$dir/files.list"
submit "$dir" 1001 "$work/slurm-submit.sh" >"$dir/stdout3" 2>"$dir/stderr3" || { echo "many: the rerun's submission failed:"; cat "$dir/stderr3"; failed=1; }
third=$(cat "$dir/.queue/last")
run_queue "$dir/.queue"
check_job "$dir" "$third" each || failed=1
for f in "${broken[0]}" "${broken[2]}"; do [ -f "$dir/out/${f%.ztsx}.xlsx" ] || { echo "many: no workbook for $f after the rerun"; failed=1; }; done
# The rerun lists now: the file still unreadable in the rerun's list alone, none in the first's or
# the second's, so that joined they name it once.
(cd "$dir" && bash "$work/slurm-rerun.sh") >"$dir/rerun2.out" 2>&1 || { echo "many: the second rerun recipe failed:"; cat "$dir/rerun2.out"; failed=1; }
job3=$(head -z -n 1 "$dir/.queue/$third/args" | tr -d '\0')
for job in "$job1" "$job2"; do
  [ ! -s "$dir/$job/rerun.list" ] || { echo "many: $job lists files a later submission ran again:"; tr '\0' '\n' <"$dir/$job/rerun.list" | head; failed=1; }
done
got=$(tr '\0' '\n' <"$dir/$job3/rerun.list")
[ "$got" = "${broken[1]}" ] || { echo "many: the rerun's own list is not the file still unreadable: $got"; failed=1; }
joined=$(cd "$dir" && cat jobs/*/rerun.list | tr '\0' '\n')
[ "$joined" = "${broken[1]}" ] || { echo "many: the lists joined are not the file still unreadable, once:"; echo "$joined" | head; failed=1; }
# Mended, the lists joined, as the README joins them, submitted: it runs and ends Done.
cp "$work/one-day.ztsx" "$dir/${broken[1]}"
(cd "$dir" && cat jobs/*/rerun.list >files.list)
submit "$dir" 1001 "$work/slurm-submit.sh" >"$dir/stdout4" 2>"$dir/stderr4" || { echo "many: the joined list's submission failed:"; cat "$dir/stderr4"; failed=1; }
fourth=$(cat "$dir/.queue/last")
run_queue "$dir/.queue"
check_job "$dir" "$fourth" || failed=1
[ -f "$dir/out/${broken[1]%.ztsx}.xlsx" ] || { echo "many: no workbook for ${broken[1]} after the rerun"; failed=1; }
[ "$(find "$dir/out" -name '*.xlsx' | wc -l)" -eq 2503 ] || { echo "many: $(find "$dir/out" -name '*.xlsx' | wc -l) workbooks, not 2,503"; failed=1; }
# Run again once the reruns have ended, the recipe lists no file: each has ended Done, in one
# submission or another.
(cd "$dir" && bash "$work/slurm-rerun.sh") >"$dir/rerun3.out" 2>&1 || { echo "many: the third rerun recipe failed:"; cat "$dir/rerun3.out"; failed=1; }
for list in "$dir"/jobs/*/rerun.list; do
  [ ! -s "$list" ] || { echo "many: files that ended Done in a rerun are listed again in $list:"; tr '\0' '\n' <"$list" | head; failed=1; }
done
echo "readme_recipes: the rerun lists of the files that did not end Done checked"

# The xargs recipe, one file a process, over a folder where one file's workbook would have the name
# of another's climate workbook: runs/a/farm.ztsx with -s would write runs/a/farm.xlsx, which
# runs/a/site.ztsx reads. The process of farm.ztsx checks only its own file, yet refuses it: the
# name is taken by a file that is no results workbook of the program. The climate workbook stays,
# site.ztsx runs on it, and the recipe's exit status tells that a file did not end "Done".
xargs_recipe=$work/recipes/xargs.sh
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
grep -qF "site.xlsx"$'\t'"Harvello"$'\t'"Done" "$dir/xargs.list" || { echo "climate case: site.ztsx did not end Done:"; cat "$dir/xargs.list"; failed=1; }
check_books "$dir" "runs/a/site.ztsx=runs/a/site.xlsx" || failed=1
echo "readme_recipes: the xargs recipe beside a climate workbook checked"

# The xargs rerun recipe over one-day farms whose names hold a blank, a tab, a line feed, a carriage
# return and a backslash (which the list writes as \t, \n, \r and \\), beside one that cannot be
# read: after the xargs recipe, it lists the unreadable file alone and runs it again, adding its
# row to the list; with the file mended, it runs it to "Done"; then it finds nothing to run, runs
# nothing and ends 0.
dir="$work/xargs-rerun"
mkdir -p "$dir/runs/a" "$dir/runs/b"
odd=("runs/a/farm one.ztsx" $'runs/a/tab\tname.ztsx' $'runs/a/line\nfeed.ztsx' $'runs/a/carriage\rreturn.ztsx'
  'runs/a/back\slash.ztsx' 'runs/b/farm.ztsx')
for d in a b; do cp "$examples/ruakura.silo.txt" "$dir/runs/$d/"; done
for f in "${odd[@]}"; do cp "$work/one-day.ztsx" "$dir/$f"; done
: >"$dir/runs/b/broken.ztsx"
# Runs the rerun recipe in the folder; rc := its exit status, rows := the rows of the list.
rerun_xargs() {
  rc=0
  (cd "$dir" && bash "$work/xargs-rerun.sh") >"$dir/rerun.out" 2>"$dir/rerun.err" || rc=$?
  rows=$(awk -F'\t' '$1 ~ /^[0-9]+$/' "$dir/xargs.list" | wc -l)
}
rc=0
(cd "$dir" && bash "$xargs_recipe") >/dev/null 2>"$dir/stderr" || rc=$?
[ "$rc" -eq 123 ] || { echo "xargs rerun: the xargs recipe ended $rc, not 123:"; cat "$dir/stderr"; failed=1; }
rerun_xargs
[ "$rc" -eq 123 ] || { echo "xargs rerun: the rerun of a file still unreadable ended $rc, not 123:"; cat "$dir/rerun.err"; failed=1; }
got=$(tr '\0' '\n' <"$dir/xargs.rerun")
[ "$got" = "$dir/runs/b/broken.ztsx" ] || { echo "xargs rerun: the rerun list is not the unreadable file alone:"; echo "$got" | cat -A | head; failed=1; }
[ "$rows" -eq 8 ] || { echo "xargs rerun: $rows rows in the list, not the seven files' and the rerun's"; failed=1; }
grep -q "1 file to run again\|1 files to run again" "$dir/rerun.out" || { echo "xargs rerun: not told:"; cat "$dir/rerun.out"; failed=1; }
cp "$work/one-day.ztsx" "$dir/runs/b/broken.ztsx"
rerun_xargs
[ "$rc" -eq 0 ] || { echo "xargs rerun: the rerun of the mended file ended $rc:"; cat "$dir/rerun.err"; failed=1; }
[ "$(tr '\0' '\n' <"$dir/xargs.rerun")" = "$dir/runs/b/broken.ztsx" ] || { echo "xargs rerun: the mended file is not listed alone"; failed=1; }
[ "$rows" -eq 9 ] || { echo "xargs rerun: $rows rows in the list after the mended file's rerun, not 9"; failed=1; }
for f in "${odd[@]}" runs/b/broken.ztsx; do
  [ -f "$dir/${f%.ztsx}.xlsx" ] || { echo "xargs rerun: no workbook for $f"; failed=1; }
done
check_books "$dir" "runs/b/broken.ztsx=runs/b/broken.xlsx" || failed=1
rerun_xargs
[ "$rc" -eq 0 ] || { echo "xargs rerun: with every file done, the rerun ended $rc:"; cat "$dir/rerun.err"; failed=1; }
[ ! -s "$dir/xargs.rerun" ] || { echo "xargs rerun: files done are listed again:"; tr '\0' '\n' <"$dir/xargs.rerun" | cat -A; failed=1; }
[ "$rows" -eq 9 ] || { echo "xargs rerun: with every file done, the rerun ran something ($rows rows)"; failed=1; }
grep -q "^0 files to run again" "$dir/rerun.out" || { echo "xargs rerun: not told:"; cat "$dir/rerun.out"; failed=1; }
echo "readme_recipes: the xargs rerun recipe checked"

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
  grep -q "x\.ztsx"$'\t'".*"$'\t'"Harvello"$'\t'"$" "$dir/xargs.list" || { echo "$what: no list:"; cat "$dir/xargs.list"; failed=1; }
  left=$(find "$dir/runs" -name '*.xlsx' -o -name '*zeltobatch-save*')
  [ -z "$left" ] || { echo "$what: left: $left"; failed=1; }
  # The rerun recipe runs the cancelled file and the two never started, each once, and they end
  # Done.
  rc=0
  (cd "$dir" && bash "$work/xargs-rerun.sh") >"$dir/rerun.out" 2>"$dir/rerun.err" || rc=$?
  [ "$rc" -eq 0 ] || { echo "$what: the rerun recipe ended $rc:"; cat "$dir/rerun.err"; failed=1; }
  got=$(tr '\0' '\n' <"$dir/xargs.rerun" | sed "s|^$dir/||" | sort)
  [ "$got" = "$(printf 'runs/a/%s.ztsx\n' x y z)" ] || { echo "$what: the rerun list is not the three files: $got"; failed=1; }
  for f in x y z; do [ -f "$dir/runs/a/$f.xlsx" ] || { echo "$what: no workbook for $f.ztsx after the rerun"; failed=1; }; done
  echo "readme_recipes: the xargs recipe interrupted ($sent given SIGINT), and its rerun, checked"
done
set +m
exit $failed
