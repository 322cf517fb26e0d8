#!/usr/bin/env bash
# Conversion speed, side by side in one run on the same data: QM_BENCH_ROWS rows (default
# 1,000,000) of a 10-column table of mixed types read from the TDS test server and written into
# PostgreSQL through the reader, the record converter and the PostgreSQL writer, once with the
# write mode "values_array" (multi-row inserts, the default for Append) and once with "loader"
# (COPY), next to psql \copy of the same data as CSV and pgloader loading it from an SQLite file.
# Prints the median of QM_BENCH_RUNS runs (default 3) as rows/s and ours / theirs, then the peak
# memory of a conversion of 100,000 rows and of all rows. QM_BENCH_PROFILE=1 adds the top costs of
# a values_array conversion under perf (valgrind's callgrind when perf cannot sample).
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
rows=${QM_BENCH_ROWS:-1000000}
runs=${QM_BENCH_RUNS:-3}
tool=$top/build/bench/readwrite/bench_readwrite
cmake --build "$top/build" --target bench_readwrite -j2 >/dev/null

export QM_TOP=$top
export QM_RUN_DIR=${QM_RUN_DIR:-$top/build/run-bench-readwrite}
. "$top/scripts/lib/services.sh"
trap stop_services EXIT
start_services
. "$QM_SERVICES_ENV"
[ -n "${QM_TDS_HOST:-}" ] || { echo "bench/readwrite: the TDS test server is needed" >&2; exit 1; }

work=$(mktemp -d /tmp/quillmoor-bench-rw.XXXXXX)
trap 'rm -rf "$work"; stop_services' EXIT
export PGPASSWORD=$QM_PG_PASSWORD PGOPTIONS="-c client_min_messages=warning"
psql_run() { psql -X -q -v ON_ERROR_STOP=1 -h "$QM_PG_HOST" -p "$QM_PG_PORT" -U "$QM_PG_USER" -d "$QM_PG_DATABASE" "$@"; }

seconds_of() {
  local start end
  start=$(date +%s.%N)
  "$@" >"$work/last.out" 2>"$work/last.err" || { echo "bench/readwrite: failed: $*" >&2; cat "$work/last.out" "$work/last.err" >&2; exit 1; }
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", e - s }'
}
median() { printf '%s\n' "$@" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
rate() { awk -v r="$rows" -v s="$1" 'BEGIN { printf "%.0f", r / s }'; }

source_table=rw_bench_rows
target="bench_rw.rows"
target_columns="id bigint, n int, name varchar(50), amount numeric(18,4), ratio float8, created timestamp(3), flag boolean, day timestamp(0), note varchar(100), price numeric(19,4)"
psql_run -c "drop schema if exists bench_rw cascade; create schema bench_rw; create table $target ($target_columns)"
"$tool" fill "$source_table" "$rows"
"$tool" fill "${source_table}_100k" 100000

echo "bench/readwrite: $rows rows, 10 columns, median of $runs runs"
declare -A median_of
for mode in values_array loader; do
  times=()
  for _ in $(seq "$runs"); do
    psql_run -c "truncate $target"
    times+=("$(seconds_of "$tool" convert "$source_table" bench_rw rows "$mode")")
    grep -q "converted $rows rows (0 errors)" "$work/last.out" || { cat "$work/last.out" "$work/last.err" >&2; exit 1; }
  done
  median_of[$mode]=$(median "${times[@]}")
done

# The same rows as CSV, loaded by psql \copy; and in an SQLite file, loaded by pgloader.
psql_run -c "\\copy $target to '$work/rows.csv' csv"
psql_run -c "\\copy (select id, n, name, amount, ratio, created, flag::int, day, note, price from $target) to '$work/sqlite.csv' csv"
sqlite3 "$work/rows.db" "create table rows (id integer, n integer, name text, amount numeric, ratio real, created text, flag integer, day text, note text, price numeric)"
sqlite3 "$work/rows.db" ".mode csv" ".import $work/sqlite.csv rows"
psql_run -c "drop database if exists bench_rw_pgloader" -c "create database bench_rw_pgloader"
cat > "$work/load.pgl" <<PGL
LOAD DATABASE
  FROM sqlite://$work/rows.db
  INTO postgresql://$QM_PG_USER:$QM_PG_PASSWORD@$QM_PG_HOST:$QM_PG_PORT/bench_rw_pgloader
  WITH include drop, create tables, create no indexes, reset no sequences;
PGL
copy_times=() pgloader_times=()
for _ in $(seq "$runs"); do
  psql_run -c "truncate $target"
  copy_times+=("$(seconds_of psql_run -c "\\copy $target from '$work/rows.csv' csv")")
  pgloader_times+=("$(seconds_of pgloader --no-ssl-cert-verification "$work/load.pgl")")
done
loaded=$(psql -X -At -h "$QM_PG_HOST" -p "$QM_PG_PORT" -U "$QM_PG_USER" -d bench_rw_pgloader -c "select count(*) from rows")
[ "$loaded" = "$rows" ] || { echo "bench/readwrite: pgloader loaded $loaded rows" >&2; exit 1; }
psql_run -c "drop database bench_rw_pgloader"
copy=$(median "${copy_times[@]}")
pgl=$(median "${pgloader_times[@]}")

printf '%-44s %10s rows/s\n' "psql \\copy of the CSV" "$(rate "$copy")"
printf '%-44s %10s rows/s\n' "pgloader from SQLite" "$(rate "$pgl")"
for mode in values_array loader; do
  s=${median_of[$mode]}
  printf '%-44s %10s rows/s   / psql \\copy %.2f   / pgloader %.2f\n' "ours, TDS -> PostgreSQL, $mode" "$(rate "$s")" \
    "$(awk -v a="$copy" -v b="$s" 'BEGIN { print a / b }')" "$(awk -v a="$pgl" -v b="$s" 'BEGIN { print a / b }')"
done

echo "peak memory (the tool's own resident set, values_array and loader):"
for table in "${source_table}_100k" "$source_table"; do
  for mode in values_array loader; do
    psql_run -c "truncate $target"
    "$tool" convert "$table" bench_rw rows "$mode" | sed 's/^/  /'
  done
done

if [ "${QM_BENCH_PROFILE:-0}" = 1 ]; then
  psql_run -c "truncate $target"
  if perf record -F 999 -g -o "$work/perf.data" "$tool" convert "$source_table" bench_rw rows values_array >/dev/null 2>&1; then
    echo "top costs of a values_array conversion (perf, self time):"
    perf report -i "$work/perf.data" --no-children -g none --sort dso,sym --stdio 2>/dev/null |
      grep -E '^ +[0-9]' | head -20 || true
  else
    echo "top costs of a values_array conversion (callgrind, inclusive):"
    valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" "$tool" convert "$source_table" bench_rw rows values_array >/dev/null 2>&1
    callgrind_annotate --inclusive=yes "$work/callgrind.out" | head -40 || true
  fi
fi
psql_run -c "drop schema bench_rw cascade"
