#!/usr/bin/env bash
# "Simulation number:" given a minus sign by real keys, and the confirmation box Remove answers with,
# on a real X server:
# - "-1" typed into the box, as text (xdotool type) and as separate keys (minus, then 1), shows in
#   it; Remove then answers "Remove what??" (not that the box holds no number), removes nothing,
#   and the box shows "-1" again once the message is closed;
# - the confirmation box is wide enough for its whole title "Confirm" beside a title bar's icon and
#   buttons; where a window manager is installed (openbox) the box is shown in its frame too, for a
#   look at the title (confirm-framed.png).
# Screenshots go to SHOTS: list.png, typed-text.png, typed-keys.png, confirm.png, after-remove.png,
# confirm-framed.png.
# Usage: xvfb_number_and_confirm.sh PROGRAM EXAMPLES_DIR CLIMATE_DIR SHOTS. Exits 77 (skipped)
# without Xvfb, xdotool or ImageMagick.
set -euo pipefail
xvfb_name=xvfb_number_and_confirm
source "$(dirname "$0")/xvfb_window.sh"
rm -f "$shots"/*.png

cp "$examples/ruakura.silo.txt" "$documents/"
for i in 1 2; do cp "$examples/dairy_farm.ztsx" "$documents/farm$i.ztsx"; done
start_program "$work"
click 76 169 # Load
load_files '"farm1.ztsx" "farm2.ztsx"'
shot_steady list
number=60x18+260+197 # the number box's text
rows=970x100+2+433   # the list's rows

# The box emptied, as a reference for a box that took nothing.
click 280 206
xdotool key End BackSpace BackSpace BackSpace
shot_steady emptied

# remove_minus_one NAME KEYS...: "-1" typed into the emptied box by the xdotool command KEYS, then
# Remove: the message it shows (its box's width in box_width), the list unchanged.
remove_minus_one() {
  local name=$1 box
  shift
  click 280 206
  xdotool key End BackSpace BackSpace BackSpace
  xdotool "$@"
  settle
  # "-1" is some 25 pixels of text; the caret, a line of some 13, blinks, and a shot may catch it
  # off in both pictures. Shot until the caret shows at its new place past the text: then the text
  # and the moved caret differ by more than 30, while a box that took nothing differs by the
  # caret's blink alone, at the same place, never more than its one line.
  changed=$(shot_until_changed "$name" "$number" "$shots/emptied.png" 30)
  [ "$changed" -gt 30 ] || fail "$name: the box took nothing ($changed pixels changed)"
  click 76 205 # Remove
  if ! box=$(find_window "^Confirm$"); then
    fail "$name: Remove showed no message"
    return
  fi
  settle "$box"
  eval "$(xdotool getwindowgeometry --shell "$box")"
  box_width=$WIDTH
  shot_box "$box" confirm
  xdotool key Return
  xvfb_until_within 120 eval '! shown "^Confirm$"' || fail "$name: the message did not close"
  settle
  shot_steady after-remove
  changed=$(differing "$rows" "$shots/list.png" "$shots/after-remove.png")
  [ "$changed" -eq 0 ] || fail "$name: Remove with -1 changed the list ($changed pixels)"
  # The box shows again the number Remove was refused for: as typed, but for the caret.
  changed=$(differing "$number" "$shots/$name.png" "$shots/after-remove.png")
  [ "$changed" -lt 30 ] || fail "$name: the box does not show -1 again ($changed pixels differ)"
  # "Remove what??" makes a narrow box; the message that the box holds no number is a long line.
  [ "$box_width" -lt 400 ] || fail "$name: Remove said the box holds no number (a box $box_width wide)"
}

# shot_box WINDOW NAME: the screen's part that WINDOW (and its frame, when it has one) covers.
shot_box() {
  local x y w h
  eval "$(xdotool getwindowgeometry --shell "$1")"
  x=$((X > 40 ? X - 40 : 0)) y=$((Y > 40 ? Y - 40 : 0)) w=$((WIDTH + 80)) h=$((HEIGHT + 80))
  import -window root -crop "${w}x${h}+${x}+${y}" +repage "$shots/$2.png"
}

box_width=""
remove_minus_one typed-text type -- "-1"
remove_minus_one typed-keys key minus 1

# The title "Confirm" in a title bar: about 60 pixels of bold text beside an icon and three
# buttons of some 25 pixels each; the box alone, for "Remove what??", took about 100.
[ -z "$box_width" ] || [ "$box_width" -ge 180 ] ||
  fail "the confirmation box is $box_width pixels wide: too narrow for its title"

# In a window manager's frame, for a look at the title. The manager takes the window on as it
# starts; it answers the ping xvfb_settle sends once it runs.
if command -v openbox >/dev/null 2>&1 && command -v xprop >/dev/null 2>&1; then
  openbox --sm-disable >/dev/null 2>&1 &
  wm_pid=$!
  xvfb_until_within 120 eval 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"' ||
    fail "openbox did not start"
  click 76 205 # Remove, the box still holding -1
  if box=$(find_window "^Confirm$"); then
    settle "$box"
    xvfb_until_within 120 eval 'xprop -id "$box" _NET_FRAME_EXTENTS 2>/dev/null | grep -q "="' ||
      fail "openbox put no frame round the box"
    shot_box "$box" confirm-framed
    xdotool key Return
    xvfb_until_within 120 eval '! shown "^Confirm$"' || fail "the framed message did not close"
  else
    fail "Remove showed no message under openbox"
  fi
  kill "$wm_pid" 2>/dev/null || true
else
  echo "$xvfb_name: openbox is not installed; the title in a frame not shown"
fi
finish
