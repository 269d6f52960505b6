#!/usr/bin/env bash
# The grid-marks grid on a real X server, as a person sees it: the pointer is moved onto the first
# link (a real pointer move), which must report the anchor and underline it, and then onto the
# empty area past the last column, which must leave the link plain again (screenshots of each,
# the last beside the first with "-left"); the screenshot on the link must show the marks in their
# colours: the red zigzag of the error marker, the yellow bars of the modified rows, the blue of
# the filter-type images and the search bar's arrows, nowhere the magenta that the glyphs leave
# out, the floating footer, with the sum of the amounts, below the rows added after it was
# shown, and the search bar's text box and captions. The lack of a font for Chinese is reported. A real click on the filter-type
# button of the filter-edit row then opens its menu, whose items show the filter-type images (a
# second screenshot, beside the first with "-menu").
# Usage: xvfb_grid_marks.sh GRID_MARKS SCREENSHOT. Exits 77 (skipped) without Xvfb, xdotool or
# ImageMagick's import.
set -euo pipefail
program=$(realpath "$1")
screenshot=$(realpath -m "$2")

xvfb_name=xvfb_grid_marks
source "$(dirname "$0")/../../scripts/xvfb.sh"
for tool in convert; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$xvfb_name: $tool is not installed; skipped"
    exit 77
  fi
done

xvfb_start 720x420x24

export LC_ALL=C
unset QT_QPA_PLATFORM
"$program" >"$work/marks.log" 2>&1 &
app_pid=$!

xvfb_window "Grid marks" "$work/marks.log"
# Waits until the program has taken in all the input sent so far (see scripts/xvfb.sh), instead of
# a fixed pause; the drive fails when it stops answering for two minutes.
settle() {
  xvfb_settle "$window" || { echo "$xvfb_name: the program stopped answering its window"; exit 1; }
}
# The program writes its points once the window is shown.
xvfb_until_within 120 grep -q "^filter " "$work/marks.log" || true
settle

read -r _ link_x link_y < <(grep "^link " "$work/marks.log")
read -r _ empty_x empty_y < <(grep "^empty " "$work/marks.log")
# A screen rectangle the program wrote ("NAME L T R B") as a geometry for convert's -crop.
geometry() { grep "^$1 " "$work/marks.log" | head -1 | { read -r _ l t r b; echo "$((r - l))x$((b - t))+$l+$t"; }; }
link_cell=$(geometry linkcell)
# Pixels of one exact colour in the screenshot ($screenshot), or in a part of it (a geometry).
count() {
  convert "$screenshot" ${2:+-crop "$2" +repage} -alpha off -fill black +opaque "$1" -fill white -opaque "$1" \
    -format "%[fx:int(mean*w*h+0.5)]" info:
}
# Dark pixels (text) in a part of the screenshot; a second argument lowers what counts as dark (a
# percentage of white, 40 unless given), so that greyed text and the grey of a border count.
dark() { convert "$screenshot" -crop "$1" +repage -colorspace gray -threshold "${2:-40}%" -negate -format "%[fx:int(mean*w*h+0.5)]" info:; }
# The links' colour in the link's cell: the underline adds to it while the pointer is on a link.
link_colour="#0000FF"
plain_shot="$work/plain.png"
import -window root "$plain_shot"
plain_link=$(screenshot="$plain_shot" count "$link_colour" "$link_cell")

# Two steps, so the grid sees the pointer arrive over the cell and then on the link.
xdotool mousemove --window "$window" "$link_x" $((link_y - 30))
settle
xdotool mousemove --window "$window" "$link_x" "$link_y"
settle
import -window root "$screenshot"

status=0
if ! grep -q "^anchor first$" "$work/marks.log"; then
  echo "$xvfb_name: the pointer on the link did not enter it"
  status=1
fi
hovered_link=$(count "$link_colour" "$link_cell")
# The pointer goes on to the grid's empty area past the last column: the link is left.
left_shot="${screenshot%.png}-left.png"
xdotool mousemove --window "$window" "$empty_x" "$empty_y"
settle
import -window root "$left_shot"
left_link=$(screenshot="$left_shot" count "$link_colour" "$link_cell")
echo "$xvfb_name: link colour in the link's cell: $plain_link before, $hovered_link on the link, $left_link off it ($left_shot)"
[ "$hovered_link" -ge $((plain_link + 20)) ] || { echo "$xvfb_name: the hovered link is not underlined"; status=1; }
[ "$left_link" -le $((plain_link + 2)) ] || { echo "$xvfb_name: the link stays underlined with the pointer off it"; status=1; }
red=$(count "#FF0000")
yellow=$(count "#FFFF00")
blue=$(count "#0046AA")
magenta=$(count "#FF00FF")
echo "$xvfb_name: red $red, yellow $yellow, blue $blue, magenta $magenta"
[ "$red" -ge 10 ] || { echo "$xvfb_name: no error marker"; status=1; }
[ "$yellow" -ge 80 ] || { echo "$xvfb_name: no modified-row markers"; status=1; }
[ "$blue" -ge 30 ] || { echo "$xvfb_name: no filter-type images or search glyphs"; status=1; }
[ "$magenta" -eq 0 ] || { echo "$xvfb_name: a glyph's key colour shows"; status=1; }
# The floating footer after rows were added: the new last row, with the sum of every amount, shown
# at the bottom of the grid; the row it left is an ordinary empty row.
if ! grep -q "^footerrow 6 7 21.00$" "$work/marks.log"; then
  echo "$xvfb_name: the footer is not the new last row with the sum 21.00"
  status=1
fi
grep -q "^leftrow \[\]$" "$work/marks.log" || { echo "$xvfb_name: the row the footer left kept its data"; status=1; }
if grep -q "^footer " "$work/marks.log"; then
  footer=$(geometry footer)
  footer_text=$(dark "$footer")
  echo "$xvfb_name: footer's amount at $footer: $footer_text pixels of text"
  [ "$footer_text" -ge 15 ] || { echo "$xvfb_name: the footer shows no sum"; status=1; }
else
  echo "$xvfb_name: the footer panel is not visible"
  status=1
fi
# The search bar: its text box shows its border, the find-next button its caption beside the glyph
# (greyed while the box is empty) and the match-case box its text.
for part in searchedit findnext matchcase; do
  if ! grep -q "^$part " "$work/marks.log"; then
    echo "$xvfb_name: the search bar's $part is not reported"
    status=1
    continue
  fi
  ink=$(dark "$(geometry "$part")" 75)
  echo "$xvfb_name: search bar's $part at $(geometry "$part"): $ink pixels of ink"
  [ "$ink" -ge 40 ] || { echo "$xvfb_name: the search bar's $part shows nothing"; status=1; }
done
# The rich-text cell holds a Chinese character: without a font for it the X server shows a box,
# which is the machine's lack, not the grid's; say so rather than pass it by.
if command -v fc-list >/dev/null 2>&1 && [ -z "$(fc-list :lang=zh 2>/dev/null)" ]; then
  echo "$xvfb_name: NOTE no font for Chinese is installed (fc-list :lang=zh is empty): the rich-text cell's \"中\" shows as a box"
fi
# The filter-type button of the filter-edit row opens the menu of filter types, each with its image.
read -r _ filter_x filter_y < <(grep "^filter " "$work/marks.log")
xdotool mousemove --window "$window" "$filter_x" "$filter_y" click 1
settle
menu_shot="${screenshot%.png}-menu.png"
import -window root "$menu_shot"
xdotool key Escape
menu_blue=$(screenshot="$menu_shot" count "#0046AA")
echo "$xvfb_name: the menu's screenshot $menu_shot, blue $menu_blue"
[ "$menu_blue" -ge $((blue + 60)) ] || { echo "$xvfb_name: the filter menu shows no images"; status=1; }
if ! kill -0 "$app_pid" 2>/dev/null; then
  echo "$xvfb_name: the program ended on its own"
  status=1
fi
[ "$status" -ne 0 ] && cat "$work/marks.log"
echo "$xvfb_name: screenshot $screenshot"
exit "$status"
