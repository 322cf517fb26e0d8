# Test services for the suite, the demo and the benchmarks: each starts on 127.0.0.1 on a free
# port, writes its address into the environment file and is stopped by its process id.
# Source this file; it defines start_<service> and stop_<service> functions.

# shellcheck disable=SC1091
. "$(dirname "${BASH_SOURCE[0]}")/paths.sh"
QM_RUN_DIR=${QM_RUN_DIR:-$QM_BUILD_DIR/run}
QM_SERVICES_ENV=$QM_RUN_DIR/services.env

free_port() {
  /usr/bin/python3 - "$@" <<'PY'
import socket
s = socket.socket()
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])
s.close()
PY
}

# Runs a command as the unprivileged owner of the service data when we are root.
as_service_user() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

pg_bin() {
  local dir
  dir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
  [ -n "$dir" ] || { echo "services: PostgreSQL server binaries not found" >&2; return 1; }
  echo "$dir"
}

start_postgres() {
  mkdir -p "$QM_RUN_DIR"
  local bin data port pwfile
  bin=$(pg_bin) || return 1
  data=$(mktemp -d /tmp/quillmoor-pg.XXXXXX)
  pwfile=$data.pw
  echo "quillmoor" > "$pwfile"
  if [ "$(id -u)" -eq 0 ]; then chown postgres "$data" "$pwfile"; fi
  as_service_user "$bin/initdb" -D "$data/db" -U quillmoor --pwfile="$pwfile" -A scram-sha-256 \
      -E UTF8 --locale=C.UTF-8 >"$data.initdb.log" 2>&1 \
    || { echo "services: initdb failed, see $data.initdb.log" >&2; return 1; }
  port=$(free_port)
  as_service_user "$bin/pg_ctl" -D "$data/db" -l "$data/db/server.log" -w -t 60 \
      -o "-c listen_addresses=127.0.0.1 -p $port -c unix_socket_directories=$data -c fsync=off -c max_connections=200" \
      start >/dev/null \
    || { echo "services: PostgreSQL did not start, see $data/db/server.log" >&2; return 1; }
  {
    echo "export QM_PG_HOST=127.0.0.1"
    echo "export QM_PG_PORT=$port"
    echo "export QM_PG_USER=quillmoor"
    echo "export QM_PG_PASSWORD=quillmoor"
    echo "export QM_PG_DATABASE=postgres"
    echo "export QM_PG_DATA=$data"
  } >> "$QM_SERVICES_ENV"
  echo "services: PostgreSQL on 127.0.0.1:$port (data $data)"
}

stop_postgres() {
  if [ -z "${QM_PG_DATA:-}" ] || [ ! -f "$QM_PG_DATA/db/postmaster.pid" ]; then return 0; fi
  local pid
  pid=$(head -n 1 "$QM_PG_DATA/db/postmaster.pid")
  kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  rm -rf "$QM_PG_DATA" "$QM_PG_DATA.pw" "$QM_PG_DATA.initdb.log"
}

# Starts every service the suite uses; services whose scripts are not there yet are skipped.
start_services() {
  mkdir -p "$QM_RUN_DIR"
  : > "$QM_SERVICES_ENV"
  local s
  for s in $QM_SERVICES; do
    "start_$s" || return 1
    # shellcheck disable=SC1090
    . "$QM_SERVICES_ENV"
  done
}

stop_services() {
  if [ -f "$QM_SERVICES_ENV" ]; then . "$QM_SERVICES_ENV"; fi
  local s
  for s in $QM_SERVICES; do "stop_$s" || true; done
  rm -f "$QM_SERVICES_ENV"
}

QM_SERVICES="postgres"
for extra in "$QM_TOP"/scripts/lib/services-*.sh; do
  # shellcheck disable=SC1090
  if [ -f "$extra" ]; then . "$extra"; fi
done
