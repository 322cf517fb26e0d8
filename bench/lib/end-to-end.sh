# What the end-to-end benches share: quillmoor (or QM_BENCH_BINARY, an earlier build for a
# before/after table), a private PostgreSQL and TDS test server in a temporary folder stopped on
# exit, a settings folder of their own, psql on a bench database, and timing helpers. Source it
# with bench_name set, then call bench_start DATABASE [TDS start-up script]...
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
runs=${QM_BENCH_RUNS:-3}
quillmoor=${QM_BENCH_BINARY:-$top/build/quillmoor}
[ -x "$quillmoor" ] || "$top/scripts/setup.sh"

export QM_TOP=$top
QM_RUN_DIR=$(mktemp -d "/tmp/quillmoor-bench-$bench_name.XXXXXX")
export QM_RUN_DIR
. "$top/scripts/lib/services.sh"
work=$QM_RUN_DIR/work
finish() {
  stop_services >/dev/null 2>&1 || true
  rm -rf "$QM_RUN_DIR"
}
trap finish EXIT

psql_run() { psql -X -q -v ON_ERROR_STOP=1 -h "$QM_PG_HOST" -p "$QM_PG_PORT" -U "$QM_PG_USER" "$@"; }

# bench_start DATABASE [script]...: starts both servers (the TDS test server running the scripts
# first), points the settings at $work and creates the PostgreSQL database $db.
bench_start() {
  db=$1
  shift
  : > "$QM_SERVICES_ENV"
  start_postgres >/dev/null
  . "$QM_SERVICES_ENV"
  start_tds "$@" >/dev/null
  . "$QM_SERVICES_ENV"
  mkdir -p "$work/config/Quillmoor" "$work/documents"
  export XDG_CONFIG_HOME=$work/config XDG_DOCUMENTS_DIR=$work/documents
  export PGPASSWORD=$QM_PG_PASSWORD PGOPTIONS="-c client_min_messages=warning"
  psql_run -d postgres -c "create database $db"
}

# The seconds a command takes; a failing command ends the bench with its output (and the files
# named in bench_failure_files).
bench_failure_files=()
seconds_of() {
  local start end
  start=$(date +%s.%N)
  "$@" >"$work/last.out" 2>&1 || {
    echo "bench/$bench_name: failed: $*" >&2
    cat "$work/last.out" "${bench_failure_files[@]}" >&2
    exit 1
  }
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", e - s }'
}
median() { printf '%s\n' "$@" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
