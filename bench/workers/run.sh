#!/usr/bin/env bash
# Several tables at once: one tables-to-tables session of four 250,000-row tables (ten mixed
# columns each, on the TDS test server) into PostgreSQL with the bulk loader ([DBImport]
# WriteMode=loader), run with workers=1, 2 and 4 side by side on the same data. Prints the median
# of QM_BENCH_RUNS runs (default 3) as rows/s and the ratio to workers=1. The source server,
# PostgreSQL and quillmoor share the machine's cores: on 2 cores the gain is bounded by them.
set -euo pipefail
bench_name=workers
. "$(dirname "$0")/../lib/end-to-end.sh"
bench_start bench_workers "$top/bench/workers/tds-four-tables.sql"
bench_failure_files=("$work/run.log")
printf '[DBImport]\r\nWriteMode=loader\r\n' > "$work/config/Quillmoor/config.ini"
ddl="id int primary key, code varchar(20) not null, name varchar(50), amount numeric(12,2) not null,
  qty smallint not null, ratio double precision not null, taken timestamp(3) not null,
  flag boolean not null, total bigint not null, note varchar(100)"
for t in part1 part2 part3 part4; do psql_run -d "$db" -c "create table $t ($ddl)"; done
cat > "$work/four.ula" <<SESSION
[Load]
ConvertType=TableSetToTableSet
SourceType=TableSet
DestType=TableSet
SourceStoreType=
SourceSchema=dbo
ShowViews=0
SelectedItems=part1,part2,part3,part4
DestSchema=public
LoadType=Replace
TableMaps=-1;part1;part1|-1;part2;part2|-1;part3;part3|-1;part4;part4
FieldsMaps=
ErrorsToAllow=0
SESSION
rows=1000000

quillmoor_run() {  # workers
  rm -f "$work/run.log"
  "$quillmoor" session="$work/four.ula" workers="$1" quiet=1 logfile="$work/run.log" \
    mssql_server="$QM_TDS_HOST" mssql_port="$QM_TDS_PORT" mssql_username="$QM_TDS_USER" \
    mssql_password="$QM_TDS_PASSWORD" mssql_database=benchworkers mssql_auth=server \
    postgres_server="$QM_PG_HOST" postgres_port="$QM_PG_PORT" postgres_username="$QM_PG_USER" \
    postgres_password="$QM_PG_PASSWORD" postgres_database="$db"
}

echo "Four tables of 250,000 rows, loader mode, median of $runs runs ($(nproc) cores, shared with"
echo "the TDS test server and PostgreSQL)"
declare -A best
for workers in 1 2 4; do
  times=()
  for _ in $(seq "$runs"); do
    times+=("$(seconds_of quillmoor_run "$workers")")
    count=$(psql_run -d "$db" -At -c "select (select count(*) from part1) + (select count(*) from part2) + (select count(*) from part3) + (select count(*) from part4)")
    [ "$count" -eq "$rows" ] || { echo "bench/workers: workers=$workers wrote $count of $rows rows" >&2; cat "$work/run.log" >&2; exit 1; }
  done
  best[$workers]=$(median "${times[@]}")
done
for workers in 1 2 4; do
  awk -v w="$workers" -v s="${best[$workers]}" -v base="${best[1]}" -v r="$rows" \
    'BEGIN { printf "  workers=%d  %7.2f s  %10.0f rows/s  %5.2fx workers=1\n", w, s, r / s, base / s }'
done
