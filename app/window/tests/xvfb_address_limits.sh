#!/usr/bin/env bash
# The window under address-space limits (ulimit -v), as clusters and shared machines set them,
# stepped a MiB at a time from one too small for the system's loader to well past the least under
# which the window shows, the program held to 1, 2 and 8 processors and to all the machine has
# (taskset; a count the machine lacks is skipped): Qt starts a thread a processor to paint, so what
# the window needs grows with them. At every limit the program either ends without a window,
# refused by the loader (status 127, in the loader's words), by a library setting itself up before
# the program's code ("Out of memory", status 1) or by the program itself, which says it needs more
# memory, with the limit, and ends with status 1; or shows its window painted (its face and heading
# drawn) and answering, which closes on the window system's close request with status 0. Never a
# signal, never a window left blank, deaf or not closing. The MiB either side of the loader's limit,
# where the libraries set themselves up, is stepped by 128 kB.
# Usage: xvfb_address_limits.sh PROGRAM EXAMPLES_DIR CLIMATE_DIR SHOTS. Exits 77 (skipped) without
# Xvfb, xdotool or ImageMagick.
set -euo pipefail
xvfb_name=xvfb_address_limits
source "$(dirname "$0")/xvfb_window.sh"

# Windows painted and closed in a row, past the first, before a sweep ends: wider than the band in
# which eight processors' threads could not start (22 MiB) when the room asked did not count them.
shown_past_first=24

xvfb_start 1280x1024x24
program_environment
# Fonts are looked up through a cache folder of the test's own first: fontconfig that runs out of
# memory as it reads the fonts writes an empty cache for their folder, which, in the system's
# folder, would leave every later program on the machine without fonts.
cat >"$work/fonts.conf" <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <cachedir>$work/fontcache</cachedir>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
</fontconfig>
EOF
export FONTCONFIG_FILE="$work/fonts.conf"

# The processors this test may run on, one a line.
processors() {
  local part
  for part in $(taskset -pc $$ | sed 's/.*: //' | tr ',' ' '); do
    case $part in
      *-*) seq "${part%-*}" "${part#*-}" ;;
      *) echo "$part" ;;
    esac
  done
}
mapfile -t cpus < <(processors)

# Whether the program's window is shown (then $window), or the program has ended.
shown_or_ended() {
  window=$(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | head -1) || true
  [ -n "$window" ] || ! kill -0 "$app_pid" 2>/dev/null
}

# Whether the window shows its face (the form's grey over most of it) and its heading (maroon
# text). Shot from the screen, as the other drives shoot: ImageMagick's import, given the id of a
# window that has gone, says so and then does not end.
painted() {
  local colours
  eval "$(xdotool getwindowgeometry --shell "$window")" || return 1
  colours=$(import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage -depth 8 \
    -format %c histogram:info:- 2>/dev/null) || return 1
  [ "$(awk '/#F0F0F0 /{print $1 + 0}' <<<"$colours")" -gt 100000 ] &&
    [ "$(awk '/#800000 /{print $1 + 0}' <<<"$colours")" -gt 1000 ]
}

# run_limited CPUS KB: the program started bare on the processors CPUS under a limit of KB kB;
# outcome := loader, library, refused or window (painted and closed), or the check failed (with
# fail) and outcome := failed.
run_limited() {
  local cpus=$1 kb=$2 status=0 log="$work/program.log" limit_text
  limit_text="zeltobatch: needs more memory than the limit allows (address-space limit, ulimit -v, of $((kb >> 10)) MiB)"
  outcome=failed
  (cd "$work" && exec taskset -c "$cpus" bash -c 'ulimit -c 0 && ulimit -v "$1" && exec "$2"' limited "$kb" "$program") \
    >"$log" 2>&1 &
  app_pid=$!
  window=""
  xvfb_until_within 120 shown_or_ended || true
  if [ -z "$window" ]; then
    if kill -0 "$app_pid" 2>/dev/null; then
      fail "$kb kB on $cpus: neither a window nor an end within two minutes"
      kill -9 "$app_pid"
      wait "$app_pid" 2>/dev/null || true
      app_pid=""
      return
    fi
    wait "$app_pid" || status=$?
    app_pid=""
    if grep -q -e "error while loading shared libraries" -e "^out of memory$" \
      -e "cannot allocate TLS data structures for initial thread" "$log"; then
      [ "$status" -eq 127 ] && outcome=loader
    elif grep -q "Out of memory" "$log" && ! grep -q "zeltobatch:" "$log"; then
      [ "$status" -eq 1 ] && outcome=library
    elif [ "$(cat "$log")" = "$limit_text" ]; then
      [ "$status" -eq 1 ] && outcome=refused
    fi
    [ "$outcome" != failed ] || fail "$kb kB on $cpus: no window, status $status: $(head -c 600 "$log")"
    return
  fi
  # The window is shown: it must answer (a paint waiting for a thread that never started answers
  # nothing) and be painted once it has taken in what showing it brought.
  if ! xvfb_settle "$window"; then
    fail "$kb kB on $cpus: the window shown does not answer: $(head -c 600 "$log")"
  elif ! xvfb_until_within 120 painted; then
    shot "blank-$cpus-$kb" || true
    fail "$kb kB on $cpus: the window shown is not painted (blank-$cpus-$kb.png): $(head -c 600 "$log")"
  else
    xvfb_close "$window"
    if ! xvfb_until_within 120 eval '! kill -0 "$app_pid" 2>/dev/null'; then
      fail "$kb kB on $cpus: the window did not close on the window system's request: $(head -c 600 "$log")"
    else
      wait "$app_pid" || status=$?
      app_pid=""
      if [ "$status" -eq 0 ]; then outcome=window; else fail "$kb kB on $cpus: closed with status $status"; fi
    fi
  fi
  if [ -n "$app_pid" ]; then
    kill -9 "$app_pid"
    wait "$app_pid" 2>/dev/null || true
    app_pid=""
  fi
}

# The least limit, in kB, under which the loader maps the program.
least=$((40 << 10))
while [ "$least" -lt $((400 << 10)) ]; do
  run_limited "${cpus[0]}" "$least"
  [ "$outcome" = loader ] || break
  least=$((least + 1024))
done
[ "$outcome" != failed ] || finish
[ "$least" -gt $((40 << 10)) ] || fail "the loader mapped the program under the least limit tried, 40 MiB"
[ "$least" -lt $((400 << 10)) ] || { fail "the loader did not map the program under 400 MiB"; finish; }
# The MiB either side of it, by 128 kB.
for ((kb = least - 1024; kb < least + 1024; kb += 128)); do
  run_limited "${cpus[0]}" "$kb"
  [ "$outcome" != window ] || fail "$kb kB: a window under a limit a MiB from the loader's"
done

counts=(1 2 8)
[[ " ${counts[*]} " == *" ${#cpus[@]} "* ]] || counts+=("${#cpus[@]}")
for count in "${counts[@]}"; do
  if [ "${#cpus[@]}" -lt "$count" ]; then
    echo "$xvfb_name: $count processors: the machine has ${#cpus[@]}; skipped"
    continue
  fi
  list=$(IFS=,; echo "${cpus[*]:0:$count}")
  # From below the loader's limit, a MiB at a time, until the window has been painted and closed
  # under that many limits in a row past the first; the first check that fails ends the sweep.
  first="" shown=0 loader=0 refused=0
  for ((kb = least - 1024; kb < (1024 << 10); kb += 1024)); do
    run_limited "$list" "$kb"
    case $outcome in
      loader) loader=$((loader + 1)) ;;
      library | refused)
        refused=$((refused + 1))
        [ -z "$first" ] || fail "$kb kB on $list: refused above $first kB, under which the window was shown"
        ;;
      window)
        [ -n "$first" ] || first=$kb
        shown=$((shown + 1))
        ;;
      failed) break ;;
    esac
    [ "$shown" -le "$shown_past_first" ] || break
  done
  echo "$xvfb_name: $count processors ($list): the loader refused $loader limits, the program $refused;" \
    "the window shown from ${first:-no limit} kB ($((${first:-0} >> 10)) MiB), under $shown limits"
  [ "$loader" -gt 0 ] || fail "$count processors: no limit was too small for the loader"
  [ "$refused" -gt 0 ] || fail "$count processors: no limit was too small for the window"
  [ "$shown" -gt "$shown_past_first" ] || fail "$count processors: the window was not shown under enough limits"
done
finish
