# The shared part of the drives of the program's window on a real X server (xvfb_*.sh here). A
# drive sets -euo pipefail and xvfb_name, then sources this with its arguments PROGRAM EXAMPLES_DIR
# CLIMATE_DIR SHOTS, which become $program, $examples, $climates and $shots (the folder its
# screenshots are kept in, for looking at); scripts/xvfb.sh comes with it (a drive exits 77,
# skipped, without Xvfb, xdotool or ImageMagick). Gives start_program FOLDER (the program started
# bare in FOLDER, on a display of our own, with the user's folders the test's own: the documents
# folder is $documents; program_environment sets those alone), $window (the program's window),
# find_window TITLE, settle [WINDOW] (the
# program has taken in all the input sent so far: see scripts/xvfb_settle.py), click X Y (a real pointer
# click at a point of the window's client area, settled: without a window manager the window has
# no frame), shot NAME (a screenshot of the window into $shots/NAME.png), load_files NAMES (the
# Load dialog answered, and the files read) and answer_dialog TITLE TEXT (a dialog answered from
# the keyboard), farms COUNT CLIMATE (farm files to load), make_cover (a window of another
# program over the window, unmapped, as $cover), differing WxH+X+Y A B
# (how many pixels of that rectangle differ between two screenshots), shot_steady NAME,
# shot_until_changed and shot_until_same (a shot taken once the window has painted what is
# expected, within two minutes: a bound for a failure only), status_blank (the status line shows
# no text), fail TEXT (a failed check;
# the drive goes on) and finish (the drive's end: the program still alive unless the drive ended
# it itself and cleared $app_pid, its log shown on a failure, and the exit status).
program=$(realpath "$1")
examples=$(realpath "$2")
climates=$(realpath "$3")
shots=$(realpath -m "$4")
here=$(dirname "${BASH_SOURCE[0]}")
source "$here/../../../scripts/xvfb.sh"
documents="$work/documents"
mkdir -p "$documents" "$shots"

# program_environment: what the program is started with, the user's folders the test's own.
program_environment() {
  # The examples are written with '.' decimals and day/month/year dates.
  export LC_ALL=C
  export ZELTO_SETTINGS_FILE="$work/settings.reg"
  export XDG_DATA_HOME="$work/data"
  export XDG_DOCUMENTS_DIR="$documents"
  export XDG_RUNTIME_DIR="$work/runtime"
  mkdir -m 700 -p "$XDG_RUNTIME_DIR"
  unset QT_QPA_PLATFORM
}

# start_program FOLDER: the program started in FOLDER on the X server (started with the first);
# program_prefix, when set, is a command it runs under (taskset, say).
start_program() {
  [ -n "$xvfb_pid" ] || xvfb_start 1280x1024x24
  program_environment
  (cd "$1" && exec ${program_prefix:-} "$program") >"$work/program.log" 2>&1 &
  app_pid=$!
  window=$(find_window "Harvello Batch")
  settle
}

# The program has taken in everything sent to WINDOW (default: its main window) so far, and what
# that posted has run; the drive ends when it stops answering for two minutes.
settle() {
  if ! xvfb_settle "${1:-$window}"; then
    fail "the program did not answer its window for two minutes"
    finish
  fi
}

# The first visible window whose title matches, within two minutes, on standard output; without it
# the program's output goes to standard error and the answer is failure.
find_window() {
  (xvfb_window "$1" "$work/program.log" >&2 && echo "$window")
}

# Whether a window whose title matches is shown.
shown() {
  xdotool search --onlyvisible --name "$1" >/dev/null 2>&1
}

click() {
  xdotool mousemove --window "$window" "$1" "$2" click 1
  settle
}

# From the screen, so that what shows over the window (a hint, a message box) is in it too.
shot() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$shots/$1.png"
}

differing() {
  convert "$2" -crop "$1" +repage "$work/crop-a.png"
  convert "$3" -crop "$1" +repage "$work/crop-b.png"
  compare -metric AE "$work/crop-a.png" "$work/crop-b.png" null: 2>&1 || true
}

# Shoots NAME until AREA differs from the shot REF in more than MIN pixels (a loaded machine may
# paint late), for up to two minutes; echoes the last difference.
shot_until_changed() {
  local name=$1 area=$2 ref=$3 min=$4 changed=0 deadline=$((SECONDS + 120))
  while true; do
    shot "$name"
    changed=$(differing "$area" "$ref" "$shots/$name.png")
    [ "$changed" -gt "$min" ] || [ "$SECONDS" -ge "$deadline" ] && break
    sleep 0.25
  done
  echo "$changed"
}

# Shoots NAME once the program has taken in the input sent so far, until two shots in a row are
# alike (the window done painting), for up to two minutes.
shot_steady() {
  local name=$1 deadline=$((SECONDS + 120))
  settle
  shot "$name"
  while [ "$SECONDS" -lt "$deadline" ]; do
    sleep 0.25
    cp "$shots/$name.png" "$work/steady.png"
    shot "$name"
    compare -metric AE "$work/steady.png" "$shots/$name.png" null: >/dev/null 2>&1 && break
  done
}

# Shoots NAME until AREA is as in the shot REF, for up to two minutes (a resize may repaint late);
# echoes the last difference.
shot_until_same() {
  local name=$1 area=$2 ref=$3 changed=0 deadline=$((SECONDS + 120))
  while true; do
    shot "$name"
    changed=$(differing "$area" "$ref" "$shots/$name.png")
    [ "$changed" -eq 0 ] || [ "$SECONDS" -ge "$deadline" ] && break
    sleep 0.25
  done
  echo "$changed"
}

# Whether the status line shows no text (a single colour).
status_blank() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  [ "$(import -window root -crop "690x36+$((X + 262))+$((Y + 370))" +repage -format %k info:)" -eq 1 ]
}

# Types TEXT into the open dialog whose title matches TITLE once the program has taken in its
# showing and focus, presses Return and waits for the dialog to close and the program to take in
# what closing it brought.
# On a loaded machine Qt's file dialog can garble a path typed at xdotool's speed: each folder the
# typed text passes through is selected in its list as it is typed, and one selection left over
# while the dialog's window had no focus turns the whole text into the selected names in quotes
# ("chain" "of"/folders/...), which it then refuses with a box over the dialog. That box is
# answered and the text typed again, three times at most: what is judged is how the program takes
# the folder or files typed, not how fast Qt keeps up with typing no user does.
answer_dialog() {
  local dialog title=$1 attempt
  dialog=$(find_window "$title")
  for attempt in 1 2 3; do
    xdotool windowfocus --sync "$dialog"
    settle "$dialog"
    # Another try starts from an empty box.
    [ "$attempt" -eq 1 ] || xdotool key ctrl+a BackSpace
    xdotool type --delay 5 "$2"
    xdotool key Return
    if ! xvfb_until_within 120 eval '! shown "$title" || refused_over "$title" "$dialog" >/dev/null'; then
      fail "the dialog \"$title\" did not close"
      import -window root "$shots/dialog-not-closed.png"
      break
    fi
    shown "$title" || break
    echo "$xvfb_name: the dialog \"$title\" refused what was typed; answered and typed again" >&2
    import -window root "$shots/dialog-refused-$attempt.png"
    if [ "$attempt" -eq 3 ]; then
      fail "the dialog \"$title\" refused what was typed three times"
      break
    fi
    xdotool windowfocus --sync "$(refused_over "$title" "$dialog")"
    xdotool key Return
    xvfb_until_within 120 eval '! refused_over "$title" "$dialog" >/dev/null' ||
      { fail "the box over the dialog \"$title\" did not close"; break; }
  done
  settle
}

# The window of a box shown over DIALOG with its title TITLE (a refusal), on standard output.
refused_over() {
  xdotool search --onlyvisible --name "$1" 2>/dev/null | grep -v -x "$2" | head -1 | grep .
}

# farms COUNT CLIMATE: COUNT copies of the dairy farm example in the documents folder (farm01.ztsx
# ...) with the climate file they read; names := their names, each in quotes, for load_files.
farms() {
  cp "$2" "$documents/"
  names=""
  for i in $(seq -w 1 "$1"); do
    cp "$examples/dairy_farm.ztsx" "$documents/farm$i.ztsx"
    names="$names \"farm$i.ztsx\""
  done
}

# Types file names into the open Load dialog and waits until they are read: the program, which
# counts them on the status line meanwhile, has taken in all sent to it and the status line is
# blank again, or a message box asks something on the way (within five minutes).
load_files() {
  answer_dialog "^Open$" "$1"
  xvfb_until eval 'shown "^(Information|Confirm)$" || { settle; status_blank; }' ||
    fail "the files were not read within five minutes"
}

# Which of the rectangles WxH+X+Y given after the two screenshots hold a differing pixel: their
# indexes (from 0), one a line.
changed_rectangles() {
  local a=$1 b=$2
  shift 2
  convert "$a" "$b" -compose difference -composite -threshold 0 txt:- |
    awk -v rects="$*" '
      BEGIN { n = split(rects, r, " ")
              for (i = 1; i <= n; i++) { split(r[i], p, /[x+]/); w[i] = p[1]; h[i] = p[2]; x[i] = p[3]; y[i] = p[4] } }
      /^[0-9]/ && !/#000000/ { split($1, c, /[,:]/)
              for (i = 1; i <= n; i++)
                if (c[1] >= x[i] && c[1] < x[i] + w[i] && c[2] >= y[i] && c[2] < y[i] + h[i]) hit[i] = 1 }
      END { for (i = 1; i <= n; i++) if (hit[i]) print i - 1 }'
}

# The export boxes, off while a batch runs and usable again once it has ended.
export_boxes=240x110+500+244

# Shoots NAME until the export boxes look as in the shot REF taken before Run (the batch has ended),
# within two minutes; fails the check with TEXT otherwise.
batch_ended() {
  [ "$(shot_until_same "$1" "$export_boxes" "$2")" -eq 0 ] || fail "$3"
}

# A window of another program over the program's window, made once and kept unmapped: covering and
# uncovering is then a map and an unmap, quick however busy the machine, so that both happen well
# inside the save. cover_up maps it and waits until its program has painted it over the window.
make_cover() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  convert -size "${WIDTH}x${HEIGHT}" xc:magenta "$work/cover.png"
  display -geometry "+${X}+${Y}" -immutable "$work/cover.png" >/dev/null 2>&1 &
  cover_pid=$!
  cover=""
  xvfb_until_within 120 eval 'cover=$(xdotool search --onlyvisible --name "ImageMagick" 2>/dev/null | head -1); [ -n "$cover" ]' ||
    true
  [ -n "$cover" ] || { fail "the covering window never appeared"; finish; }
  xdotool windowunmap --sync "$cover"
}
cover_shown() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  [ "$(import -window root -crop "900x300+$((X + 40))+$((Y + 40))" +repage \
    -format '%k %[fx:round(255*p{0,0}.r)] %[fx:round(255*p{0,0}.g)] %[fx:round(255*p{0,0}.b)]' info:)" = "1 255 0 255" ]
}
cover_up() {
  xdotool windowmap --sync "$cover" windowraise "$cover"
  xvfb_until_within 120 cover_shown || fail "the covering window did not show within two minutes"
}
failures=0
failed=()
fail() {
  echo "$xvfb_name: $*"
  failures=$((failures + 1))
  failed+=("$*")
}

finish() {
  if [ -n "$app_pid" ] && ! kill -0 "$app_pid" 2>/dev/null; then fail "the program ended on its own"; fi
  if [ "$failures" -ne 0 ]; then
    ls -la "$documents"
    cat "$work/program.log"
    # Again at the very end, where a log cut short for its length still shows them.
    for f in "${failed[@]}"; do echo "$xvfb_name: failed: $f"; done
  fi
  echo "$xvfb_name: screenshots in $shots"
  exit $((failures == 0 ? 0 : 1))
}
