# Sourced by the tests that use a program on a real X server (app/window/tests/xvfb_smoke.sh,
# tools/dropdown-gallery/xvfb_date_cell.sh), with xvfb_name set to the test's name. Gives the
# check for the tools (exit 77, skipped, without them), $work (a folder removed at exit), app_pid
# (the program the test starts; killed at exit), xvfb_start SIZE (a display of our own),
# xvfb_window TITLE LOG (the program's window), xvfb_until / xvfb_until_within LIMIT (a wait
# for a condition), xvfb_settle WINDOW (the program has taken in all input sent so far) and
# xvfb_close WINDOW (the window system asks the program to close it).
for tool in Xvfb xdotool import; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$xvfb_name: $tool is not installed; skipped"
    exit 77
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/zelto-$xvfb_name.XXXXXX")
xvfb_pid=""
app_pid=""
xvfb_cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap xvfb_cleanup EXIT

# Runs COMMAND... every tenth of a second until it succeeds; fails after LIMIT seconds of the
# clock (a deadline, not a count of tries: each try takes longer on a busy machine). A drive waits
# for what it expects this way, not a fixed time: a loaded machine stretches how long the program
# takes to handle input, and the bound is for a failure only.
xvfb_until_within() {
  local deadline=$((SECONDS + $1))
  shift
  while true; do
    "$@" && return 0
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# As xvfb_until_within, with a bound of five minutes.
xvfb_until() {
  xvfb_until_within 300 "$@"
}

# A display of our own: Xvfb picks a free number itself and writes it once it accepts clients, so
# tests that start X servers at the same time never race for one number. -noreset: by default the
# server resets when its last client leaves, so the probe below closing its connection could leave
# the program knocking on a server in the middle of a reset on a busy machine. -r: no key
# auto-repeat. The server repeats a key held down past its delay (0.66 s), and on a busy machine a
# server kept off the processor that long between xdotool's press and release of one key repeats
# it: a typed name gets a letter twice.
xvfb_start() {
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp -noreset -r 3>"$work/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  if ! xvfb_until_within 120 test -s "$work/display"; then
    echo "$xvfb_name: Xvfb did not start within two minutes"
    exit 1
  fi
  DISPLAY=":$(head -1 "$work/display")"
  export DISPLAY
  if ! xvfb_until_within 120 eval 'xdotool getmouselocation >/dev/null 2>&1'; then
    echo "$xvfb_name: Xvfb took no client within two minutes"
    exit 1
  fi
}

# Whether a visible window matches TITLE (then $window is the first), or the program has ended.
xvfb_window_shown() {
  window=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) || true
  [ -n "$window" ] && return 0
  [ -n "$app_pid" ] && ! kill -0 "$app_pid" 2>/dev/null
}

# Sets window to the first visible window whose title matches TITLE, within two minutes; without it
# (or once the program has ended) the test fails with the program's output (LOG).
xvfb_window() {
  window=""
  xvfb_until_within 120 xvfb_window_shown "$1" || true
  [ -n "$window" ] && return 0
  echo "$xvfb_name: no window \"$1\" appeared"
  cat "$2"
  exit 1
}

# Whether the program that owns WINDOW has taken in everything sent to it so far, and what that
# posted has run (xvfb_settle.py: the window manager's ping, answered from its event loop); false
# when it gave no answer for two minutes.
xvfb_settle() {
  /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/xvfb_settle.py" "$1"
}

# The window system's close request to the program that owns WINDOW (xvfb_close.py), as a window
# manager's close button sends it.
xvfb_close() {
  /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/xvfb_close.py" "$1"
}
