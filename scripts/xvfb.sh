# Sourced by the tests that use a program on a real X server (app/window/tests/xvfb_smoke.sh,
# tools/dropdown-gallery/xvfb_date_cell.sh), with xvfb_name set to the test's name. Gives the
# check for the tools (exit 77, skipped, without them), $work (a folder removed at exit), app_pid
# (the program the test starts; killed at exit), xvfb_start SIZE (a display of our own) and
# xvfb_window TITLE LOG (the program's window).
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

# A display of our own: Xvfb picks a free number itself and writes it once it accepts clients, so
# tests that start X servers at the same time never race for one number. -noreset: by default the
# server resets when its last client leaves, so the probe below closing its connection could leave
# the program knocking on a server in the middle of a reset on a busy machine.
xvfb_start() {
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 300); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  if [ ! -s "$work/display" ]; then
    echo "$xvfb_name: Xvfb did not start within 30 seconds"
    exit 1
  fi
  DISPLAY=":$(head -1 "$work/display")"
  export DISPLAY
  for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
}

# Runs COMMAND... every tenth of a second until it succeeds; fails after 300 seconds. A drive waits
# for what it expects this way, not a fixed time: a loaded machine stretches how long the program
# takes to handle input, and the bound is for a failure only.
xvfb_until() {
  for _ in $(seq 3000); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# Sets window to the first visible window whose title matches TITLE, within 30 seconds; without it
# (or once the program has ended) the test fails with the program's output (LOG).
xvfb_window() {
  window=""
  for _ in $(seq 300); do
    window=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) || true
    [ -n "$window" ] && return 0
    [ -n "$app_pid" ] && { kill -0 "$app_pid" 2>/dev/null || break; }
    sleep 0.1
  done
  echo "$xvfb_name: no window \"$1\" appeared"
  cat "$2"
  exit 1
}
