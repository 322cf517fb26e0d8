#!/usr/bin/env bash
# End-to-end conversion speed, side by side in one run on the same data:
# - quillmoor converting a SQL Server table (on the TDS test server) into an empty PostgreSQL table
#   from a table-to-table session file, headless, with the default write mode ("values_array":
#   multi-row inserts) and with the bulk loader ("loader": COPY), chosen by [DBImport] WriteMode
#   in config.ini;
# - Update and Upsert of the same rows into the filled table (primary key on id), set-based;
# - pgloader reading the same table from the TDS test server (through FreeTDS), and from an SQLite
#   file holding the same rows;
# - psql \copy loading the same rows from a CSV file.
# Tables: the demo database's sales.Events (100,000 rows), a 1,000,000-row table of ten mixed
# columns (bench/tds-server/tds-data.sql) and a 1,000,000-row heavier one (datetime2(7), money,
# non-ASCII texts of 0-120 characters, NULLs; bench/tds-server/tds-heavy.sql); then the peak
# memory of loading 200 rows of 1 MB values. Prints the median of QM_BENCH_RUNS runs (default 3)
# as rows/s, the ratio quillmoor / competitor (above 1: quillmoor is faster), Update and Upsert as
# times the loader's time, the median CPU seconds of quillmoor, the TDS test server and PostgreSQL
# per 1,000,000 rows for each of quillmoor's runs, and quillmoor's peak resident memory (the
# largest of its runs).
set -euo pipefail
bench_name=convert
. "$(dirname "$0")/../lib/end-to-end.sh"
bench_start bench_convert "$top/scripts/demo/sample-sqlserver.sql" "$top/bench/tds-server/tds-data.sql" \
  "$top/bench/tds-server/tds-heavy.sql"

# Like seconds_of for a run that may fail (a competitor): "failed" instead of ending the bench.
seconds_or_failed() {
  local start end
  start=$(date +%s.%N)
  "$@" >"$work/last.out" 2>&1 || { echo failed; return 0; }
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", e - s }'
}
rate() { awk -v r="$1" -v s="$2" 'BEGIN { printf "%10.0f rows/s", r / s }'; }

# quillmoor's peak resident memory: each run's in KB appended to $work/peaks (runs happen in
# subshells); peak_mb prints the largest since the file was emptied.
peak_mb() { sort -n "$work/peaks" | tail -n 1 | awk '{ printf "%d", $1 / 1024 }'; }
quillmoor_run() {  # session file
  /usr/bin/time -f '%M %U %S' -o "$work/rss" "$quillmoor" session="$1" logfile="$work/run.log" \
    mssql_server="$QM_TDS_HOST" mssql_port="$QM_TDS_PORT" mssql_username="$QM_TDS_USER" \
    mssql_password="$QM_TDS_PASSWORD" mssql_database="$2" mssql_auth=server \
    postgres_server="$QM_PG_HOST" postgres_port="$QM_PG_PORT" postgres_username="$QM_PG_USER" \
    postgres_password="$QM_PG_PASSWORD" postgres_database="$db" || return 1
  tail -n 1 "$work/rss" | awk '{ print $1 }' >> "$work/peaks"
}

# CPU time (user + system) per process, the working measure on a machine others share: wall-clock
# rows/s move with the load, CPU seconds much less. The PostgreSQL server's count is its
# postmaster's, with the backends it has reaped and the ones still running.
ticks=$(getconf CLK_TCK)
process_ticks() { awk '{ print $14 + $15 + $16 + $17 }' "/proc/$1/stat" 2>/dev/null || echo 0; }
postgres_ticks() {
  local master total child
  master=$(head -n 1 "$QM_PG_DATA/db/postmaster.pid")
  total=$(process_ticks "$master")
  for child in $(pgrep -P "$master"); do
    total=$((total + $(awk '{ print $14 + $15 }' "/proc/$child/stat" 2>/dev/null || echo 0)))
  done
  echo "$total"
}
# Like seconds_of quillmoor_run; appends "quillmoor TDS-server PostgreSQL" CPU seconds to $cpu_file.
timed_quillmoor_run() {
  local tds0 pg0 time
  tds0=$(process_ticks "$QM_TDS_PID")
  pg0=$(postgres_ticks)
  time=$(seconds_of quillmoor_run "$@")
  sleep 0.3  # the backend has ended and been counted
  awk -v q="$(tail -n 1 "$work/rss" | awk '{ print $2 + $3 }')" \
    -v t=$(($(process_ticks "$QM_TDS_PID") - tds0)) -v p=$(($(postgres_ticks) - pg0)) -v hz="$ticks" \
    'BEGIN { printf "%.2f %.2f %.2f\n", q, t / hz, p / hz }' >> "$cpu_file"
  echo "$time"
}
# The median CPU seconds of the runs in a file, scaled to 1,000,000 rows: "quillmoor x, ...".
cpu_per_million() {  # file rows
  local column values=()
  for column in 1 2 3; do
    values+=("$(median $(awk -v c=$column -v r="$2" '{ printf "%.2f\n", $c * 1000000 / r }' "$1"))")
  done
  printf 'quillmoor %s, TDS test server %s, PostgreSQL %s' "${values[@]}"
}

cat > "$work/freetds.conf" <<CONF
[global]
	tds version = 7.4
	client charset = UTF-8
CONF

# bench_table label source_db source_schema source_table columns(pg ddl) dest_fields rows
bench_table() {
  local label=$1 source_db=$2 schema=$3 table=$4 ddl=$5 fields=$6 rows=$7 key=$8 mode
  local target=bench_${table,,}
  : > "$work/peaks"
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
UpdateKey=$key
DestFields=$fields
ErrorsToAllow=0
SESSION
  echo
  echo "$label: $rows rows, median of $runs runs"
  declare -A best
  for mode in values_array loader; do
    printf '[DBImport]\r\nWriteMode=%s\r\n' "$mode" > "$work/config/Quillmoor/config.ini"
    local times=()
    cpu_file=$work/cpu.$mode
    : > "$cpu_file"
    for _ in $(seq "$runs"); do
      times+=("$(timed_quillmoor_run "$work/$target.uld" "$source_db")")
      local count
      count=$(psql_run -d "$db" -At -c "select count(*) from $target")
      [ "$count" -eq "$rows" ] || { echo "bench/convert: quillmoor wrote $count of $rows rows" >&2; cat "$work/run.log" >&2; exit 1; }
    done
    best[$mode]=$(median "${times[@]}")
  done

  # Update and Upsert of every row into the table the loader filled (its primary key on the key),
  # with the settings file's default mode: values_array decides only how Append and Replace write.
  rm -f "$work/config/Quillmoor/config.ini"
  for mode in update upsert; do
    local type=2
    [ "$mode" = upsert ] && type=3
    sed "s/^LoadType=.*/LoadType=$type/" "$work/$target.uld" > "$work/$target.$mode.uld"
    local times=()
    cpu_file=$work/cpu.$mode
    : > "$cpu_file"
    for _ in $(seq "$runs"); do
      times+=("$(timed_quillmoor_run "$work/$target.$mode.uld" "$source_db")")
    done
    local count
    count=$(psql_run -d "$db" -At -c "select count(*) from $target")
    [ "$count" -eq "$rows" ] || { echo "bench/convert: $mode left $count of $rows rows" >&2; cat "$work/run.log" >&2; exit 1; }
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

  # pgloader reading the very table quillmoor read, from the TDS test server through FreeTDS.
  local tds_times=() time
  for _ in $(seq "$runs"); do
    psql_run -d "$db" -c "drop schema if exists pgt cascade"
    cat > "$work/$target.tds.load" <<LOAD
LOAD DATABASE
  FROM mssql://$QM_TDS_USER:${QM_TDS_PASSWORD//@/@@}@$QM_TDS_HOST:$QM_TDS_PORT/$source_db
  INTO postgresql://$QM_PG_USER:$QM_PG_PASSWORD@$QM_PG_HOST:$QM_PG_PORT/$db
  WITH include drop, create tables, no foreign keys, reset sequences
  INCLUDING ONLY TABLE NAMES LIKE '$table' IN SCHEMA '$schema'
  ALTER SCHEMA '$schema' RENAME TO 'pgt';
LOAD
    time=$(FREETDSCONF=$work/freetds.conf seconds_or_failed pgloader --quiet "$work/$target.tds.load")
    local count=0
    [ "$time" != failed ] && count=$(psql_run -d "$db" -At -c "select count(*) from pgt.${table,,}" 2>/dev/null || echo 0)
    if [ "$time" = failed ] || [ "$count" -ne "$rows" ]; then
      echo "  pgloader (from the TDS test server) failed or loaded $count of $rows rows:" >&2
      tail -n 5 "$work/last.out" >&2
      tds_times=()
      break
    fi
    tds_times+=("$time")
  done
  best[pgloader_tds]=
  [ ${#tds_times[@]} -gt 0 ] && best[pgloader_tds]=$(median "${tds_times[@]}")

  for mode in values_array loader; do
    for other in pgloader_tds pgloader copy; do
      local name=$other
      [ "$other" = copy ] && name='psql \copy (CSV)'
      [ "$other" = pgloader ] && name='pgloader (SQLite)'
      [ "$other" = pgloader_tds ] && name='pgloader (from the TDS test server)'
      if [ -z "${best[$other]}" ]; then
        printf '  quillmoor %-12s %s   %-36s failed\n' "$mode" "$(rate "$rows" "${best[$mode]}")" "$name"
        continue
      fi
      printf '  quillmoor %-12s %s   %-36s %s   ratio %.2f\n' "$mode" "$(rate "$rows" "${best[$mode]}")" \
        "$name" "$(rate "$rows" "${best[$other]}")" \
        "$(awk -v a="${best[$mode]}" -v b="${best[$other]}" 'BEGIN { print b / a }')"
    done
  done
  for mode in update upsert; do
    printf '  quillmoor %-12s %s   %.2fx the loader'"'"'s time\n' "$mode" "$(rate "$rows" "${best[$mode]}")" \
      "$(awk -v a="${best[$mode]}" -v b="${best[loader]}" 'BEGIN { print a / b }')"
  done
  for mode in loader values_array update upsert; do
    printf '  CPU seconds per 1,000,000 rows, %-12s %s\n' "$mode:" "$(cpu_per_million "$work/cpu.$mode" "$rows")"
  done
  printf '  quillmoor peak resident memory: %d MB\n' "$(peak_mb)"
}

echo "bench/convert: SQL Server (TDS test server) to PostgreSQL, end to end"
bench_table "sales.Events (demo database)" QuillmoorDemo sales Events \
  "eventid bigint primary key, orderid integer not null, kind varchar(20) not null, at timestamp(3) not null, amount numeric(12,2), payload varchar(200)" \
  "eventid;;;|orderid;;;|kind;;;|at;;auto detect;|amount;;;|payload;;;" 100000 eventid
bench_table "dbo.readings (1,000,000 rows)" bench dbo readings \
  "id integer primary key, code varchar(20) not null, name varchar(50), amount numeric(12,2) not null, qty smallint not null, ratio double precision not null, taken timestamp(3) not null, flag boolean not null, total bigint not null, note varchar(100)" \
  "id;;;|code;;;|name;;;|amount;;;|qty;;;|ratio;;;|taken;;auto detect;|flag;;;|total;;;|note;;;" 1000000 id
bench_table "dbo.heavy (1,000,000 heavier rows)" bench dbo heavy \
  "id integer primary key, at timestamp(6) not null, price numeric(19,4), label varchar(120), note varchar(120), qty integer not null" \
  "id;;;|at;;auto detect;|price;;;|label;;;|note;;;|qty;;;" 1000000 id

# Peak memory with 1 MB values: 200 rows of a 1 MB text, loader and values_array.
echo
echo "dbo.bigvalues: 200 rows of 1 MB values"
psql_run -d "$db" -c "drop table if exists bench_bigvalues; create table bench_bigvalues (id integer primary key, body text)"
sed -e "s/^SourceTable=.*/SourceTable=bigvalues/" -e "s/^DestTable=.*/DestTable=bench_bigvalues/" \
  -e "s/^DestFields=.*/DestFields=id;;;|body;;;/" "$work/bench_readings.uld" > "$work/bench_bigvalues.uld"
for mode in values_array loader; do
  printf '[DBImport]\r\nWriteMode=%s\r\n' "$mode" > "$work/config/Quillmoor/config.ini"
  : > "$work/peaks"
  seconds_of quillmoor_run "$work/bench_bigvalues.uld" bench >/dev/null
  printf '  quillmoor %-12s peak resident memory: %d MB\n' "$mode" "$(peak_mb)"
done
