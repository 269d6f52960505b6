#!/usr/bin/env bash
# Random sequences of real input on a real X server: the probe (kinds_sequence_probe) drives its
# grid with a column per editor kind through xdotool and checks the editing rules after every
# step, also on a grid with merged blocks whose base cells the scroll bars take away. The seed is
# printed; ZELTO_KINDS_SEED chooses it (else a fixed one, the same every run). The screen after a
# press on the date column's block and "7" Return is saved to SCREENSHOT.
# A row hidden inside two blocks, presses below it and typing, and GESTURE_SEQUENCES sequences of
# gestures on blocks while rows and columns hide and show come before the random sequences; the
# screen after the hidden-row date block's typing goes beside SCREENSHOT ("-hidden-row.png"), and
# after typing into a block whose base row is hidden and showing the row, "-base-row-hidden.png".
# Usage: xvfb_kinds_sequence.sh PROBE [SEQUENCES [STEPS [BLOCK_SEQUENCES [SCREENSHOT
# [GESTURE_SEQUENCES]]]]]. Exits 77
# (skipped) without Xvfb, xdotool or ImageMagick's import.
set -euo pipefail
probe=$(realpath "$1")
sequences=${2:-4}
steps=${3:-30}
block_sequences=${4:-0}
screenshot=""
[ -n "${5:-}" ] && screenshot=$(realpath -m "$5")
gesture_sequences=${6:-0}

xvfb_name=xvfb_kinds_sequence
source "$(dirname "$0")/../../../../scripts/xvfb.sh"

xvfb_start 800x600x24
export LC_ALL=C
unset QT_QPA_PLATFORM
seed=${ZELTO_KINDS_SEED:-88001}
status=0
"$probe" "$seed" "$sequences" "$steps" "$block_sequences" "$screenshot" "$gesture_sequences" >"$work/probe.log" 2>&1 || status=$?
cat "$work/probe.log"
exit "$status"
