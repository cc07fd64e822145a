#!/usr/bin/env bash
# Runs the given test on the display with a window manager that scripts/test started
# (TARVELO_WM_DISPLAY), or, run on its own, on such a display started for this run.
set -euo pipefail
if [ -n "${TARVELO_WM_DISPLAY:-}" ]; then
  export DISPLAY=$TARVELO_WM_DISPLAY
  exec "$@"
fi
source "$(dirname "$0")/wm_display.sh"
trap stop_wm_display EXIT
start_wm_display
export DISPLAY=$wm_display
"$@"
