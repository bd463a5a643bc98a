#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the score server's tests and bench, in a
# temporary folder of its own: made by initdb, run by pg_ctl as the postgres
# user when started as root (initdb refuses root), reached only through a
# unix socket in that folder (no TCP at all), on a port number no other
# cluster's socket in the folder can hold. Trust authentication: only the
# folder's owner and root reach the socket.
#
#   pg-cluster.sh start           makes and starts a cluster with a database
#                                 "shrew"; prints the folder, then its URI
#   pg-cluster.sh halt FOLDER     stops it at once, as a crash would
#   pg-cluster.sh resume FOLDER   starts it again on the same socket
#   pg-cluster.sh remove FOLDER   stops it and removes the folder
set -euo pipefail

bindir=""
if command -v pg_config >/dev/null 2>&1 && [ -x "$(pg_config --bindir)/initdb" ]; then
  bindir="$(pg_config --bindir)"
else
  for d in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r); do
    if [ -x "$d/initdb" ]; then bindir="$d"; break; fi
  done
fi
if [ -z "$bindir" ]; then
  echo "no PostgreSQL server programs (initdb, pg_ctl): install postgresql" >&2
  exit 3
fi

# As the postgres user when root, else as whoever runs this.
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

start_cluster() {
  local folder="$1"
  as_owner "$bindir/pg_ctl" -D "$folder/data" -l "$folder/log" -w -t 30 \
    -o "-c listen_addresses= -c unix_socket_directories=$folder -p $(cat "$folder/port") -c max_connections=60" \
    start >/dev/null
}

case "${1:-}" in
  start)
    if [ "$(id -u)" -eq 0 ] && ! id postgres >/dev/null 2>&1; then
      echo "no postgres user to run the cluster as (initdb refuses root)" >&2
      exit 3
    fi
    folder="$(mktemp -d "${TMPDIR:-/tmp}/shrew-pg-XXXXXX")"
    chmod 700 "$folder"
    if [ "$(id -u)" -eq 0 ]; then chown postgres "$folder"; fi
    # The socket is the folder's own, so any port number is free in it.
    echo $(( 20000 + RANDOM % 30000 )) > "$folder/port"
    if ! as_owner "$bindir/initdb" -D "$folder/data" -A trust -U postgres -E UTF8 --locale=C --no-sync \
        >"$folder/initdb.log" 2>&1; then
      echo "initdb failed: $(tail -n 1 "$folder/initdb.log")" >&2
      rm -rf "$folder"
      exit 1
    fi
    if ! start_cluster "$folder"; then
      echo "the cluster did not start: $(tail -n 1 "$folder/log" 2>/dev/null)" >&2
      rm -rf "$folder"
      exit 1
    fi
    port="$(cat "$folder/port")"
    as_owner "$bindir/createdb" -h "$folder" -p "$port" -U postgres shrew
    echo "$folder"
    echo "postgresql:///shrew?host=$folder&port=$port&user=postgres"
    ;;
  halt)
    as_owner "$bindir/pg_ctl" -D "$2/data" -m immediate -w stop >/dev/null
    ;;
  resume)
    start_cluster "$2"
    ;;
  remove)
    case "$2" in */shrew-pg-*) ;; *) echo "not a cluster folder: $2" >&2; exit 2 ;; esac
    as_owner "$bindir/pg_ctl" -D "$2/data" -m immediate -w stop >/dev/null 2>&1 || true
    rm -rf "$2"
    ;;
  *)
    echo "usage: pg-cluster.sh start | halt FOLDER | resume FOLDER | remove FOLDER" >&2
    exit 2
    ;;
esac
