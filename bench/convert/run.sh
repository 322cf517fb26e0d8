#!/usr/bin/env bash
# End-to-end conversion speed, side by side in one run on the same data:
# - quillmoor converting a SQL Server table (on the TDS test server) into an empty PostgreSQL table
#   from a table-to-table session file, headless, with the default write mode ("values_array":
#   multi-row inserts) and with the bulk loader ("loader": COPY), chosen by [DBImport] WriteMode
#   in config.ini;
# - pgloader loading the same rows from an SQLite file;
# - psql \copy loading the same rows from a CSV file.
# Tables: the demo database's sales.Events (100,000 rows) and a 1,000,000-row table of ten mixed
# columns (bench/tds-server/tds-data.sql). Prints the median of QM_BENCH_RUNS runs (default 3) as
# rows/s and the ratio quillmoor / competitor (above 1: quillmoor is faster).
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
runs=${QM_BENCH_RUNS:-3}
[ -x "$top/build/quillmoor" ] || "$top/scripts/setup.sh"

export QM_TOP=$top
QM_RUN_DIR=$(mktemp -d /tmp/quillmoor-bench-convert.XXXXXX)
export QM_RUN_DIR
. "$top/scripts/lib/services.sh"
work=$QM_RUN_DIR/work
finish() {
  stop_services >/dev/null 2>&1 || true
  rm -rf "$QM_RUN_DIR"
}
trap finish EXIT
: > "$QM_SERVICES_ENV"
start_postgres >/dev/null
. "$QM_SERVICES_ENV"
start_tds "$top/scripts/demo/sample-sqlserver.sql" "$top/bench/tds-server/tds-data.sql" >/dev/null
. "$QM_SERVICES_ENV"
mkdir -p "$work/config/Quillmoor" "$work/documents"
export XDG_CONFIG_HOME=$work/config XDG_DOCUMENTS_DIR=$work/documents
export PGPASSWORD=$QM_PG_PASSWORD PGOPTIONS="-c client_min_messages=warning"
db=bench_convert
psql_run() { psql -X -q -v ON_ERROR_STOP=1 -h "$QM_PG_HOST" -p "$QM_PG_PORT" -U "$QM_PG_USER" "$@"; }
psql_run -d postgres -c "create database $db"

seconds_of() {
  local start end
  start=$(date +%s.%N)
  "$@" >"$work/last.out" 2>&1 || { echo "bench/convert: failed: $*" >&2; cat "$work/last.out" >&2; exit 1; }
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", e - s }'
}
median() { printf '%s\n' "$@" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
rate() { awk -v r="$1" -v s="$2" 'BEGIN { printf "%10.0f rows/s", r / s }'; }

quillmoor_run() {  # session file
  "$top/build/quillmoor" session="$1" logfile="$work/run.log" \
    mssql_server="$QM_TDS_HOST" mssql_port="$QM_TDS_PORT" mssql_username="$QM_TDS_USER" \
    mssql_password="$QM_TDS_PASSWORD" mssql_database="$2" mssql_auth=server \
    postgres_server="$QM_PG_HOST" postgres_port="$QM_PG_PORT" postgres_username="$QM_PG_USER" \
    postgres_password="$QM_PG_PASSWORD" postgres_database="$db"
}

# bench_table label source_db source_schema source_table columns(pg ddl) dest_fields rows
bench_table() {
  local label=$1 source_db=$2 schema=$3 table=$4 ddl=$5 fields=$6 rows=$7 mode
  local target=bench_${table,,}
  psql_run -d "$db" -c "drop table if exists $target; create table $target ($ddl)"
  cat > "$work/$target.uld" <<SESSION
[Load]
ConvertType=TableToTable
SourceType=Table
DestType=Table
SourceSchema=$schema
SourceTable=$table
DestSchema=public
DestTable=$target
LoadType=1
DestFields=$fields
ErrorsToAllow=0
SESSION
  echo
  echo "$label: $rows rows, median of $runs runs"
  declare -A best
  for mode in values_array loader; do
    printf '[DBImport]\r\nWriteMode=%s\r\n' "$mode" > "$work/config/Quillmoor/config.ini"
    local times=()
    for _ in $(seq "$runs"); do
      times+=("$(seconds_of quillmoor_run "$work/$target.uld" "$source_db")")
      local count
      count=$(psql_run -d "$db" -At -c "select count(*) from $target")
      [ "$count" -eq "$rows" ] || { echo "bench/convert: quillmoor wrote $count of $rows rows" >&2; cat "$work/run.log" >&2; exit 1; }
    done
    best[$mode]=$(median "${times[@]}")
  done

  # The competitors read the very rows quillmoor wrote.
  psql_run -d "$db" -c "\\copy $target to '$work/$target.csv' csv"
  # The same table for \copy, primary key included: loading into a table without its index
  # would time a different job.
  psql_run -d "$db" -c "create table ${target}_copy (like $target including all)"
  local copy_times=()
  for _ in $(seq "$runs"); do
    psql_run -d "$db" -c "truncate ${target}_copy"
    copy_times+=("$(seconds_of psql_run -d "$db" -c "\\copy ${target}_copy from '$work/$target.csv' csv")")
  done
  best[copy]=$(median "${copy_times[@]}")

  rm -f "$work/$target.sqlite"
  sqlite3 "$work/$target.sqlite" "create table $target ($(echo "$ddl" | sed -E 's/numeric\([0-9, ]+\)/numeric/g; s/timestamp\([0-9]\)/timestamp/g'))"
  sqlite3 -csv "$work/$target.sqlite" ".import $work/$target.csv $target"
  # .import reads the CSV's NULLs (empty fields) as empty texts, which numbers and dates refuse.
  local column
  for column in $(sqlite3 "$work/$target.sqlite" "select name from pragma_table_info('$target')"); do
    sqlite3 "$work/$target.sqlite" "update $target set \"$column\" = null where \"$column\" = ''"
  done
  local loader_times=()
  for _ in $(seq "$runs"); do
    psql_run -d "$db" -c "drop schema if exists pgl cascade; create schema pgl"
    cat > "$work/$target.load" <<LOAD
LOAD DATABASE
  FROM sqlite://$work/$target.sqlite
  INTO postgresql://$QM_PG_USER:$QM_PG_PASSWORD@$QM_PG_HOST:$QM_PG_PORT/$db
  WITH include drop, create tables, no foreign keys, reset sequences
  SET search_path TO 'pgl'
  ALTER SCHEMA 'main' RENAME TO 'pgl';
LOAD
    loader_times+=("$(seconds_of pgloader --quiet "$work/$target.load")")
    local count
    count=$(psql_run -d "$db" -At -c "select count(*) from pgl.$target")
    [ "$count" -eq "$rows" ] || { echo "bench/convert: pgloader loaded $count of $rows rows" >&2; tail -n 40 "$work/last.out" >&2; exit 1; }
  done
  best[pgloader]=$(median "${loader_times[@]}")

  for mode in values_array loader; do
    for other in pgloader copy; do
      local name=$other
      [ "$other" = copy ] && name='psql \copy (CSV)'
      [ "$other" = pgloader ] && name='pgloader (SQLite)'
      printf '  quillmoor %-12s %s   %-18s %s   ratio %.2f\n' "$mode" "$(rate "$rows" "${best[$mode]}")" \
        "$name" "$(rate "$rows" "${best[$other]}")" \
        "$(awk -v a="${best[$mode]}" -v b="${best[$other]}" 'BEGIN { print b / a }')"
    done
  done
}

echo "bench/convert: SQL Server (TDS test server) to PostgreSQL, end to end"
bench_table "sales.Events (demo database)" QuillmoorDemo sales Events \
  "eventid bigint primary key, orderid integer not null, kind varchar(20) not null, at timestamp(3) not null, amount numeric(12,2), payload varchar(200)" \
  "eventid;;;|orderid;;;|kind;;;|at;;auto detect;|amount;;;|payload;;;" 100000
bench_table "dbo.readings (1,000,000 rows)" bench dbo readings \
  "id integer primary key, code varchar(20) not null, name varchar(50), amount numeric(12,2) not null, qty smallint not null, ratio double precision not null, taken timestamp(3) not null, flag boolean not null, total bigint not null, note varchar(100)" \
  "id;;;|code;;;|name;;;|amount;;;|qty;;;|ratio;;;|taken;;auto detect;|flag;;;|total;;;|note;;;" 1000000
