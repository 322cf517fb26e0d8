#!/usr/bin/env bash
# Data-access speed, side by side in one run on the same data:
# - reading a table of QM_BENCH_ROWS rows (default 1,000,000) and 10 columns through the layer,
#   every value as text, next to psql reading it from PostgreSQL and bsqldb reading it from the
#   TDS test server (when its service script exists);
# - bulk-loading the same rows into PostgreSQL with the loader (text and binary COPY) next to
#   psql \copy of the same data as CSV.
# Prints the median of QM_BENCH_RUNS runs (default 3) of each, as rows/s, and ours / theirs.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
rows=${QM_BENCH_ROWS:-1000000}
runs=${QM_BENCH_RUNS:-3}
tool=$top/build/bench/dac/bench_dac
[ -x "$tool" ] || cmake --build "$top/build" --target bench_dac -j2 >/dev/null

export QM_TOP=$top
export QM_RUN_DIR=${QM_RUN_DIR:-$top/build/run-bench}
. "$top/scripts/lib/services.sh"
trap stop_services EXIT
start_services
. "$QM_SERVICES_ENV"

work=$(mktemp -d /tmp/quillmoor-bench.XXXXXX)
trap 'rm -rf "$work"; stop_services' EXIT
table=bench_dac_rows
export PGPASSWORD=$QM_PG_PASSWORD PGOPTIONS="-c client_min_messages=warning"
psql_run() { psql -X -q -h "$QM_PG_HOST" -p "$QM_PG_PORT" -U "$QM_PG_USER" -d "$QM_PG_DATABASE" "$@"; }

# Wall seconds of a command, its output thrown away.
seconds_of() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>"$work/last.err" || { echo "bench/dac: failed: $*" >&2; cat "$work/last.err" >&2; exit 1; }
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", e - s }'
}
median() { printf '%s\n' "$@" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
report() {  # name ours theirs: seconds
  awk -v n="$1" -v o="$2" -v t="$3" -v r="$rows" -v tn="$4" \
    'BEGIN { printf "%-34s ours %10.0f rows/s   %-12s %10.0f rows/s   ratio %.2f\n", n, r / o, tn, r / t, t / o }'
}

echo "bench/dac: $rows rows, 10 columns, median of $runs runs"
"$tool" fill PostgreSQL "$table" "$rows"
psql_run -c "analyze $table" >/dev/null

ours=() theirs=()
for _ in $(seq "$runs"); do
  ours+=("$(seconds_of "$tool" read PostgreSQL "$table")")
  theirs+=("$(seconds_of psql_run -At -c "select * from $table")")
done
report "read PostgreSQL" "$(median "${ours[@]}")" "$(median "${theirs[@]}")" psql

if [ -n "${QM_TDS_HOST:-}" ]; then
  "$tool" fill "SQL Server" "$table" "$rows"
  echo "select * from $table" > "$work/read.sql"
  ours=() theirs=()
  for _ in $(seq "$runs"); do
    ours+=("$(seconds_of "$tool" read "SQL Server" "$table")")
    theirs+=("$(seconds_of bsqldb -S "$QM_TDS_HOST:$QM_TDS_PORT" -U "$QM_TDS_USER" -P "$QM_TDS_PASSWORD" \
      -D "${QM_TDS_DATABASE:-master}" -i "$work/read.sql")")
  done
  report "read TDS test server" "$(median "${ours[@]}")" "$(median "${theirs[@]}")" bsqldb
else
  echo "read TDS test server: skipped (no TDS test server service script)"
fi

psql_run -c "\\copy $table to '$work/rows.csv' csv"
psql_run -c "drop table if exists bench_dac_load; create table bench_dac_load (like $table)" >/dev/null
for format in text binary; do
  ours=() theirs=()
  for _ in $(seq "$runs"); do
    psql_run -c "truncate bench_dac_load" >/dev/null
    ours+=("$(seconds_of "$tool" load "$work/rows.csv" bench_dac_load "$format")")
    psql_run -c "truncate bench_dac_load" >/dev/null
    theirs+=("$(seconds_of psql_run -c "\\copy bench_dac_load from '$work/rows.csv' csv")")
  done
  report "load PostgreSQL ($format COPY)" "$(median "${ours[@]}")" "$(median "${theirs[@]}")" "psql \\copy"
done
