#!/usr/bin/env bash
# The random drag sequences with real pointer drags (drag_sequence_xcb_test.cpp) on a display of
# their own. Usage: xvfb_drag_sequence.sh TEST_PROGRAM [SCREENSHOT]. Exits 77 (skipped) without
# Xvfb, xdotool or ImageMagick's import; ZELTO_DRAG_SEED, ZELTO_DRAG_SEQUENCES and ZELTO_DRAG_STEPS
# pass through. The screen after a press on a block whose base column is hidden goes to SCREENSHOT.
set -euo pipefail
program=$(realpath "$1")
if [ -n "${2:-}" ]; then
  ZELTO_BLOCK_PRESS_SHOT=$(realpath -m "$2")
  export ZELTO_BLOCK_PRESS_SHOT
fi

xvfb_name=grid_drag_sequence_xvfb
source "$(dirname "$0")/../../../../scripts/xvfb.sh"

xvfb_start 800x600x24
unset QT_QPA_PLATFORM
"$program" -platform xcb --gtest_filter='DragSequenceXcb.*'
