#!/usr/bin/env bash
# The program under the shells and tools that run it many times, given a signal while a file runs:
# a shell loop over three files given one SIGINT to its process group (as a terminal sends Ctrl-C)
# runs no further file, and xargs, whose running program alone gets SIGINT, SIGTERM or SIGHUP (kill,
# a scheduler), stops with 125 ("killed by a signal") and runs no further file. Each time the
# cancelled file leaves no workbook and no temporary file. Both need the program to end by the
# signal: at SIGINT a shell waits for its program and stops only when that ended by the signal too,
# and xargs counts an exit with 128 + the signal's number as no failure at all. (A loop given
# SIGTERM or SIGHUP is not among them: a shell that sets no trap ends at those itself, whatever its
# program does.)
# Arguments: the program and the examples folder.
set -uo pipefail
program=$(realpath "$1") examples=$(realpath "$2")

work=$(mktemp -d "${TMPDIR:-/tmp}/zelto-signals.XXXXXX")
trap 'rm -rf "$work"' EXIT
export ZELTO_SETTINGS_FILE="$work/settings.reg"

# Job control: each background job gets a process group of its own, as a terminal's job does, and
# keeps SIGINT (a background job of a shell without it starts with SIGINT ignored, which the
# program keeps ignored).
set -m

# The program through a wrapper that notes its process id, which is the program's once it execs.
cat >"$work/zeltobatch" <<EOF
#!/bin/bash
echo \$\$ >>"$work/pids"
exec "$program" "\$@"
EOF
chmod +x "$work/zeltobatch"

# Three dairy farms beside their climate.
setup() {
  local dir=$1
  rm -rf "$dir" "$work/pids"
  mkdir -p "$dir/out"
  cp "$examples/ruakura.silo.txt" "$dir/"
  for f in a b c; do cp "$examples/dairy_farm.ztsx" "$dir/$f.ztsx"; done
}

# Waits until the file holds the text; fails once the process group `pgid` is gone without it.
wait_for() {
  local file=$1 text=$2 pgid=$3
  until grep -qF -- "$text" "$file" 2>/dev/null; do
    kill -0 -- "-$pgid" 2>/dev/null || { grep -qF -- "$text" "$file" 2>/dev/null; return; }
    sleep 0.01
  done
}

# What a cancelled batch of files a, b and c in `dir` must show: a cancelled, b and c never run.
check_stopped() {
  local dir=$1 what=$2 ok=0
  grep -q "^File 1 of 1: Cancelled" "$dir/log" || { echo "$what: a was not cancelled"; ok=1; }
  for f in b c; do
    if grep -q "Running:  $dir/$f.ztsx" "$dir/log"; then echo "$what: $f ran after the signal"; ok=1; fi
  done
  if [ -n "$(ls -A "$dir/out")" ]; then echo "$what: left in out: $(ls -A "$dir/out")"; ok=1; fi
  [ "$(wc -l <"$work/pids")" -eq 1 ] || { echo "$what: $(wc -l <"$work/pids") programs started"; ok=1; }
  [ "$ok" -eq 0 ] || { echo "--- log"; cat "$dir/log"; }
  return $ok
}

failed=0

# The loop a user types; once the first file's days run the whole job gets SIGINT, as from Ctrl-C.
dir="$work/loop"
setup "$dir"
(cd "$dir" && exec bash -c 'for f in a b c; do "$0" --locale C -o out "$f.ztsx"; done' "$work/zeltobatch") \
  >"$dir/list" 2>"$dir/log" &
pgid=$!
if wait_for "$dir/log" "File 1 of 1: 1 Jul 2005" "$pgid"; then
  kill -INT -- "-$pgid"
  wait "$pgid" 2>/dev/null
  rc=$?
  # Whatever of the job outlived its shell is waited for too.
  while kill -0 -- "-$pgid" 2>/dev/null; do sleep 0.01; done
  row=0
  check_stopped "$dir" "loop" || row=1
  # A shell that saw its program end by the signal ends by it too.
  [ "$rc" -eq 130 ] || { echo "loop: the loop ended $rc, not 130"; row=1; }
  [ "$row" -eq 0 ] && echo "shell_signals: loop given SIGINT: stopped after the first file" || failed=1
else
  echo "loop: the first file never ran"; cat "$dir/log"; failed=1
fi

for sig in INT TERM HUP; do
  # xargs, one file a process; its running program alone gets the signal.
  dir="$work/xargs$sig"
  setup "$dir"
  (cd "$dir" && printf '%s\0' a.ztsx b.ztsx c.ztsx | exec xargs -0 -n 1 "$work/zeltobatch" --locale C -o out) \
    >"$dir/list" 2>"$dir/log" &
  job=$!
  if ! wait_for "$dir/log" "File 1 of 1: 1 Jul 2005" "$job"; then
    echo "xargs $sig: the first file never ran"; cat "$dir/log"; failed=1; continue
  fi
  kill -"$sig" "$(head -n 1 "$work/pids")"
  wait "$job"
  rc=$?
  row=0
  check_stopped "$dir" "xargs $sig" || row=1
  [ "$rc" -eq 125 ] || { echo "xargs $sig: xargs ended $rc, not 125"; row=1; }
  grep -q "terminated by signal $(kill -l "$sig")" "$dir/log" || { echo "xargs $sig: not told"; row=1; }
  [ "$row" -eq 0 ] && echo "shell_signals: xargs with its program given SIG$sig: ended 125 after the first file" ||
    failed=1
done
exit $failed
