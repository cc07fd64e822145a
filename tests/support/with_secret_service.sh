#!/usr/bin/env bash
# Runs the given test inside a D-Bus session of its own, with a gnome-keyring of its own
# unlocked by a test password, so no test touches the user's keyring. Inside a test's own
# session already (tests/support/with_accessibility_bus.sh), it keeps that one.
set -euo pipefail
if [ "${1:-}" != "--inside" ] && [ -z "${TARVELO_TEST_SESSION:-}" ]; then
  exec dbus-run-session --config-file="$(dirname "$0")/accessibility_session.conf" -- "$0" \
    --inside "$@"
fi
[ "${1:-}" = "--inside" ] && shift

world=$(mktemp -d)
trap 'rm -rf "$world"' EXIT
export HOME="$world/home" XDG_DATA_HOME="$world/data" XDG_CONFIG_HOME="$world/config" \
       XDG_CACHE_HOME="$world/cache" XDG_RUNTIME_DIR="$world/runtime"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

eval "$(printf 'tarvelo-test-password' | gnome-keyring-daemon --unlock --components=secrets)"
export GNOME_KEYRING_CONTROL
# The daemon takes its name on the bus after it returns; a test that asked before would have
# the bus start a second, locked keyring for it.
for _ in $(seq 100); do
  dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus     org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q true && break
  sleep 0.1
done
"$@"
