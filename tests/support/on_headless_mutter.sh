#!/usr/bin/env bash
# Runs the given test in a Wayland session of its own: a private D-Bus session with PipeWire,
# WirePlumber and a headless mutter on one 1920x1080 virtual monitor; the desktop portal and
# its GNOME back-end start on demand. Screen sharing is allowed in advance: the test finds a
# restore token the portal accepts without its dialog in TARVELO_TEST_SCREENCAST_TOKEN.
# WAYLAND_DISPLAY is an absolute path, so clients find it whatever their runtime folder.
# Exits 77 (skipped) when the session's programs are not installed.
set -euo pipefail
if [ "${1:-}" != "--inside" ]; then
  for program in mutter pipewire wireplumber pw-cli dbus-run-session gdbus \
      /usr/libexec/xdg-desktop-portal /usr/libexec/xdg-desktop-portal-gnome; do
    if ! command -v "$program" >/dev/null; then
      echo "skipped: $program is not installed (scripts/install-deps --tests installs it)" >&2
      exit 77
    fi
  done
  exec env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS \
    dbus-run-session -- "$0" --inside "$@"
fi
shift

runtime=$(mktemp -d)
chmod 700 "$runtime"
logs=$runtime/logs
mkdir "$logs"
export XDG_RUNTIME_DIR=$runtime XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=wayland
display=wayland-tarvelo
export WAYLAND_DISPLAY=$runtime/$display
# The portal and its back-end start by activation, with the bus's environment.
dbus-update-activation-environment XDG_RUNTIME_DIR XDG_CURRENT_DESKTOP XDG_SESSION_TYPE \
  WAYLAND_DISPLAY

pids=()
stop() {
  local status=$?
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  if [ "$status" -ne 0 ] && [ "$status" -ne 77 ]; then
    for log in "$logs"/*; do echo "== $log" >&2; tail -n 20 "$log" >&2; done
  fi
  # The document portal mounts its file system in the runtime folder.
  fusermount3 -u "$runtime/doc" 2>/dev/null || fusermount -u "$runtime/doc" 2>/dev/null || true
  rm -rf "$runtime" 2>/dev/null || true
  exit "$status"
}
trap stop EXIT

pipewire >"$logs/pipewire" 2>&1 &
pids+=($!)
# WirePlumber gives up at once when PipeWire does not answer yet.
for _ in $(seq 200); do
  pw-cli info 0 >/dev/null 2>&1 && break
  sleep 0.05
done
wireplumber >"$logs/wireplumber" 2>&1 &
pids+=($!)
mutter --headless --wayland --no-x11 --wayland-display "$display" \
  --virtual-monitor 1920x1080 >"$logs/mutter" 2>&1 &
pids+=($!)

has_owner() {
  dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep -q true
}
# Screencasts need PipeWire's node factories and WirePlumber's links; mutter its display.
pipewire_ready() {
  pw-cli ls Factory 2>/dev/null | grep -q '"client-node"' &&
    pw-cli ls Client 2>/dev/null | grep -q 'WirePlumber \[export\]'
}
up=
for _ in $(seq 400); do
  pipewire_ready && has_owner org.gnome.Mutter.ScreenCast && [ -S "$WAYLAND_DISPLAY" ] &&
    up=1 && break
  sleep 0.05
done
if [ -z "$up" ]; then
  echo "PipeWire, WirePlumber or mutter did not start" >&2
  exit 1
fi

# The permission the dialog would record for the virtual monitor, under a fresh token.
token=$(cat /proc/sys/kernel/random/uuid)
now=$(($(date +%s%N) / 1000))
gdbus call --session --dest org.freedesktop.impl.portal.PermissionStore \
  --object-path /org/freedesktop/impl/portal/PermissionStore \
  --method org.freedesktop.impl.portal.PermissionStore.Set screencast true "$token" \
  "{'': ['yes']}" \
  "<('GNOME', uint32 1, <(int64 $now, int64 $now, [(uint32 0, uint32 1, <'MetaVendor:MetaVirtualMonitor:0x00'>)])>)>" \
  >/dev/null
export TARVELO_TEST_SCREENCAST_TOKEN=$token
"$@"
