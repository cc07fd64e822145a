# Sourced by scripts/test and tests/support/on_window_manager.sh: an Xvfb display with openbox
# managing its windows, as a desktop has one. start_wm_display sets wm_display (":N") once the
# window manager runs; stop_wm_display ends both.
wm_xvfb_pid=
wm_openbox_pid=

start_wm_display() {
  local display_file log
  display_file=$(mktemp)
  log=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$display_file" >"$log" 2>&1 &
  wm_xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$display_file" ] && break
    sleep 0.1
  done
  if [ ! -s "$display_file" ]; then
    echo "Xvfb for the window manager did not start:" >&2
    cat "$log" >&2
    rm -f "$display_file" "$log"
    return 1
  fi
  wm_display=":$(head -n1 "$display_file")"
  rm -f "$display_file"
  DISPLAY=$wm_display openbox --sm-disable >"$log" 2>&1 &
  wm_openbox_pid=$!
  # A window manager announces itself with _NET_SUPPORTING_WM_CHECK on the root window.
  for _ in $(seq 100); do
    DISPLAY=$wm_display xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && {
      rm -f "$log"
      return 0
    }
    sleep 0.1
  done
  echo "openbox did not start:" >&2
  cat "$log" >&2
  rm -f "$log"
  return 1
}

stop_wm_display() {
  [ -n "$wm_openbox_pid" ] && { kill "$wm_openbox_pid" 2>/dev/null || true; wait "$wm_openbox_pid" 2>/dev/null || true; }
  [ -n "$wm_xvfb_pid" ] && { kill "$wm_xvfb_pid" 2>/dev/null || true; wait "$wm_xvfb_pid" 2>/dev/null || true; }
  wm_openbox_pid=
  wm_xvfb_pid=
}
