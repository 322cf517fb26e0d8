#!/usr/bin/env bash
# Read speed of the TDS test server against PostgreSQL: the same 1,000,000-row, ten-column table
# is read in full by FreeTDS bsqldb (TDS 7.4, UTF-8) from the TDS test server and by psql from
# PostgreSQL; prints rows/s of each and their ratio. Uses build/ as scripts/setup.sh left it.
# Environment: BENCH_RUNS (default 5).
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
here=$top/bench/tds-server
rows=1000000
runs=${BENCH_RUNS:-5}

for tool in bsqldb psql hyperfine; do
  command -v "$tool" >/dev/null || { echo "run.sh: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done

export QM_TOP=$top
export QM_RUN_DIR
QM_RUN_DIR=$(mktemp -d /tmp/quillmoor-bench.XXXXXX)
. "$top/scripts/lib/services.sh"
QM_SERVICES_ENV=$QM_RUN_DIR/services.env
: > "$QM_SERVICES_ENV"
cleanup() {
  . "$QM_SERVICES_ENV"
  stop_tds || true
  stop_postgres || true
  rm -rf "$QM_RUN_DIR"
}
trap cleanup EXIT

echo "loading $rows rows into both servers..."
start_postgres >/dev/null
start_tds "$here/tds-data.sql" >/dev/null
. "$QM_SERVICES_ENV"
export PGPASSWORD=$QM_PG_PASSWORD
psql -h "$QM_PG_HOST" -p "$QM_PG_PORT" -U "$QM_PG_USER" -d "$QM_PG_DATABASE" -q -v ON_ERROR_STOP=1 -f "$here/pg-data.sql"

cat > "$QM_RUN_DIR/freetds.conf" <<CONF
[global]
	tds version = 7.4
	client charset = UTF-8
[bench]
	host = $QM_TDS_HOST
	port = $QM_TDS_PORT
CONF
export FREETDSCONF=$QM_RUN_DIR/freetds.conf
printf 'SELECT * FROM bench.dbo.readings\ngo\n' > "$QM_RUN_DIR/select.sql"
tds_cmd="bsqldb -S bench -U $QM_TDS_USER -P $QM_TDS_PASSWORD -i $QM_RUN_DIR/select.sql -q -t '|'"
pg_cmd="psql -h $QM_PG_HOST -p $QM_PG_PORT -U $QM_PG_USER -d $QM_PG_DATABASE -A -t -c 'SELECT * FROM readings'"

# Both must deliver every row before their times mean anything.
tds_rows=$(bsqldb -S bench -U "$QM_TDS_USER" -P "$QM_TDS_PASSWORD" -i "$QM_RUN_DIR/select.sql" -q -t '|' | wc -l)
pg_rows=$(psql -h "$QM_PG_HOST" -p "$QM_PG_PORT" -U "$QM_PG_USER" -d "$QM_PG_DATABASE" -A -t -c 'SELECT * FROM readings' | wc -l)
[ "$tds_rows" -eq "$rows" ] || { echo "run.sh: bsqldb read $tds_rows rows, expected $rows" >&2; exit 1; }
[ "$pg_rows" -eq "$rows" ] || { echo "run.sh: psql read $pg_rows rows, expected $rows" >&2; exit 1; }

hyperfine --warmup 1 --runs "$runs" --style basic --export-json "$QM_RUN_DIR/times.json" \
  -n "bsqldb <- tds-test-server" "$tds_cmd > /dev/null" \
  -n "psql <- PostgreSQL" "$pg_cmd > /dev/null" >&2

# How much of a read is the server's own work: its CPU time for one more full read.
server_cpu() { awk '{print $14 + $15}' "/proc/$QM_TDS_PID/stat"; }
before=$(server_cpu)
eval "$tds_cmd" > /dev/null
after=$(server_cpu)
server_ms=$(( (after - before) * 1000 / $(getconf CLK_TCK) ))

/usr/bin/python3 - "$QM_RUN_DIR/times.json" "$rows" "$server_ms" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
rows = int(sys.argv[2])
tds, pg = (rows / r["median"] for r in results)
print("bsqldb from the TDS test server: %10.0f rows/s (median of %d runs)" % (tds, len(results[0]["times"])))
print("psql from PostgreSQL:            %10.0f rows/s" % pg)
print("ratio TDS test server / PostgreSQL: %.2f" % (tds / pg))
server_ms = int(sys.argv[3])
if server_ms > 0:
    print("the TDS test server's own CPU time for one read: %d ms (%.0f rows/s of server work)" % (server_ms, rows * 1000.0 / server_ms))
PY
