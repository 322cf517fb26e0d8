# The TDS test server (a SQL Server stand-in) as a test service: started on a free port of
# 127.0.0.1 with the "sa" account, its address written to the services environment file,
# stopped by its process id. Sourced by scripts/lib/services.sh.

QM_TDS_BINARY=${QM_TDS_BINARY:-$QM_BUILD_DIR/tools/tds-test-server/tds-test-server}

# start_tds [script.sql]...: extra arguments are start-up scripts the server runs first.
start_tds() {
  mkdir -p "$QM_RUN_DIR"
  [ -x "$QM_TDS_BINARY" ] || { echo "services: $QM_TDS_BINARY is not built" >&2; return 1; }
  local port log pid password=Quillmoor#Tds1 args=() s
  for s in "$@"; do args+=(--script "$s"); done
  port=$(free_port)
  log=$(mktemp /tmp/quillmoor-tds.XXXXXX)
  "$QM_TDS_BINARY" --port "$port" --user sa --password "$password" "${args[@]}" >"$log" 2>&1 &
  pid=$!
  # Ready once it prints its line; a script failure ends the process instead.
  for _ in $(seq 1 600); do
    grep -q '^ready$' "$log" && break
    kill -0 "$pid" 2>/dev/null || { echo "services: TDS test server failed:" >&2; cat "$log" >&2; return 1; }
    sleep 0.1
  done
  grep -q '^ready$' "$log" || { echo "services: TDS test server did not get ready, see $log" >&2; kill "$pid"; return 1; }
  {
    echo "export QM_TDS_HOST=127.0.0.1"
    echo "export QM_TDS_PORT=$port"
    echo "export QM_TDS_USER=sa"
    echo "export QM_TDS_PASSWORD='$password'"
    echo "export QM_TDS_DATABASE=master"
    echo "export QM_TDS_PID=$pid"
    echo "export QM_TDS_LOG=$log"
  } >> "$QM_SERVICES_ENV"
  echo "services: TDS test server on 127.0.0.1:$port (pid $pid)"
}

stop_tds() {
  [ -n "${QM_TDS_PID:-}" ] || return 0
  kill -TERM "$QM_TDS_PID" 2>/dev/null || true
  for _ in $(seq 1 100); do kill -0 "$QM_TDS_PID" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$QM_TDS_PID" 2>/dev/null && kill -KILL "$QM_TDS_PID" 2>/dev/null
  [ -n "${QM_TDS_LOG:-}" ] && rm -f "$QM_TDS_LOG"
  return 0
}

QM_SERVICES="$QM_SERVICES tds"
