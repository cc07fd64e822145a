#!/usr/bin/env bash
# Runs the given test inside a D-Bus session of its own with an accessibility bus of its own,
# as a desktop with a screen reader has one: the test reads the host's windows through it.
# No service starts on demand in that session: only what the test starts answers. The bus
# launcher runs without a display, so it does not publish its address on the X display that
# other tests share; the host asks the session for it, the test finds it in
# AT_SPI_BUS_ADDRESS.
set -euo pipefail
if [ "${1:-}" != "--inside" ]; then
  exec dbus-run-session --config-file="$(dirname "$0")/accessibility_session.conf" -- "$0" \
    --inside "$@"
fi
shift

# Its socket goes in a runtime folder of its own: tests running side by side would share
# the user's.
runtime=$(mktemp -d)
env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$runtime" \
  /usr/libexec/at-spi-bus-launcher --launch-immediately &
launcher_pid=$!
trap 'kill "$launcher_pid" 2>/dev/null || true; wait "$launcher_pid" 2>/dev/null || true; rm -rf "$runtime"' EXIT

# It answers once it owns its name.
owned=
for _ in $(seq 100); do
  dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q true && owned=1 && break
  sleep 0.1
done
address=
[ -n "$owned" ] && address=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus \
  /org/a11y/bus org.a11y.Bus.GetAddress 2>/dev/null | tr -d '[:space:]')
if [ -z "$address" ]; then
  echo "the accessibility bus did not start" >&2
  exit 1
fi
export AT_SPI_BUS_ADDRESS=$address
export TARVELO_TEST_SESSION=1
"$@"
