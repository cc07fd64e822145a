#!/usr/bin/env bash
# Runs the given test beside a PostgreSQL cluster of its own: initdb in a temporary folder,
# listening only on a Unix socket in that folder, stopped and removed when the test ends,
# however it ends. TARVELO_TEST_POSTGRES holds the connection string without a database name
# (the tests create their own databases). PostgreSQL refuses to run as root, so as root the
# cluster runs as nobody. TARVELO_TEST_POSTGRES_RESTART is a command that stops the cluster
# as a crash would (immediate mode) and starts it again, for tests of the backend's faults.
set -euo pipefail
bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
as_owner=()
if [ "$(id -u)" -eq 0 ]; then
  as_owner=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
# From inside the folder, which the cluster's owner can enter.
as_owner() { (cd "$folder" && "${as_owner[@]}" "$@"); }
if [ "${1:-}" = --restart ]; then
  folder=$2
  as_owner "$bin/pg_ctl" -D "$folder/data" -l "$folder/server.log" -m immediate -w -s restart >/dev/null
  exit
fi
folder=$(mktemp -d)
[ "$(id -u)" -ne 0 ] || chown nobody:nogroup "$folder"
stop() {
  as_owner "$bin/pg_ctl" -D "$folder/data" -m immediate -w stop >/dev/null 2>&1 || true
  rm -rf "$folder"
}
trap stop EXIT
trap 'exit 1' INT TERM
as_owner "$bin/initdb" -D "$folder/data" -U tarvelo --auth=trust -E UTF8 --no-sync \
  --no-instructions >"$folder/initdb.log" 2>&1 || { cat "$folder/initdb.log" >&2; exit 1; }
# Surviving the machine's crash is of no use to a cluster thrown away after the test, so
# nothing waits for the disk; a commit still reaches the kernel before it is confirmed, so it
# survives the server's own crash (the restart above).
as_owner "$bin/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w -s \
  -o "-k $folder -c listen_addresses= -c fsync=off \
      -c full_page_writes=off -c max_connections=200 -c max_pred_locks_per_transaction=1024" \
  start \
  || { cat "$folder/server.log" >&2; exit 1; }
export TARVELO_TEST_POSTGRES="host=$folder user=tarvelo"
export TARVELO_TEST_POSTGRES_RESTART="$(realpath "$0") --restart $folder"
status=0
"$@" || status=$?
exit $status
