#!/usr/bin/env bash
# The main job: installs and builds what is missing, starts a private PostgreSQL and the TDS test
# server (a SQL Server stand-in) loaded with the sample database "QuillmoorDemo", writes one
# tables-to-tables session per schema of it (every table, destination tables "To Be Created") and
# a workspace listing them, runs quillmoor headless on the workspace, prints its log, and checks
# every table of the copy against the source value by value. The servers it started are stopped
# again, also when something fails.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
QM_TOP=$top
. "$top/scripts/lib/paths.sh"
"$top/scripts/setup.sh"

# A run folder of its own, so that the demo never meets the services of a test run.
QM_RUN_DIR=$(mktemp -d /tmp/quillmoor-demo.XXXXXX)
export QM_RUN_DIR
. "$top/scripts/lib/services.sh"
finish() {
  stop_services >/dev/null 2>&1 || true
  rm -rf "$QM_RUN_DIR"
}
trap finish EXIT
: > "$QM_SERVICES_ENV"
start_postgres
. "$QM_SERVICES_ENV"
start_tds "$top/scripts/demo/sample-sqlserver.sql"
. "$QM_SERVICES_ENV"

work=$QM_RUN_DIR/demo
mkdir -p "$work/config" "$work/documents"
# The program's per-user files (recent lists, settings, bad-record files) stay in the run folder.
export XDG_CONFIG_HOME=$work/config XDG_DOCUMENTS_DIR=$work/documents

pg_database=quillmoor_demo
PGPASSWORD=$QM_PG_PASSWORD psql -q -v ON_ERROR_STOP=1 -h "$QM_PG_HOST" -p "$QM_PG_PORT" \
  -U "$QM_PG_USER" -d postgres -c "create database $pg_database"
PGPASSWORD=$QM_PG_PASSWORD psql -q -v ON_ERROR_STOP=1 -h "$QM_PG_HOST" -p "$QM_PG_PORT" \
  -U "$QM_PG_USER" -d "$pg_database" -c "create schema dbo; create schema sales; create schema inventory"

# write_session schema table...: a tables-to-tables session copying the tables of one schema into
# the PostgreSQL schema of the same name, each into a new table.
write_session() {
  local schema=$1 file=$work/$1.ula items="" maps="" table
  shift
  for table in "$@"; do
    # Comma text: only names with blanks are quoted (a value wholly inside quotes would lose them).
    if [[ $table == *" "* ]]; then items+="${items:+,}\"$table\""; else items+="${items:+,}$table"; fi
    maps+="${maps:+|}-1;$table;To Be Created"
  done
  cat > "$file" <<SESSION
[Load]
ConvertType=TableSetToTableSet
SourceType=TableSet
DestType=TableSet
SourceStoreType=
SourceSchema=$schema
ShowViews=0
SelectedItems=$items
DestSchema=$schema
LoadType=Replace
TableMaps=$maps
FieldsMaps=
LoadRowsType=All
LoadRows=0
SkipRows=0
ErrorsToAllow=50
LogFile=
SESSION
  echo "$file" >> "$work/demo.workspace"
}
: > "$work/demo.workspace"
write_session dbo Customers TypeShowcase
write_session inventory Products
write_session sales Orders "Order Lines" Events

echo
echo "== Session files ($work)"
for f in "$work"/*.ula; do echo "--- $(basename "$f")"; cat "$f"; done

echo
echo "== quillmoor workspace=demo.workspace (headless)"
status=0
"$QM_BUILD_DIR/quillmoor" workspace="$work/demo.workspace" logfile="$work/demo.log" \
  mssql_server="$QM_TDS_HOST" mssql_port="$QM_TDS_PORT" mssql_username="$QM_TDS_USER" \
  mssql_password="$QM_TDS_PASSWORD" mssql_database=QuillmoorDemo mssql_auth=server \
  postgres_server="$QM_PG_HOST" postgres_port="$QM_PG_PORT" postgres_username="$QM_PG_USER" \
  postgres_password="$QM_PG_PASSWORD" postgres_database="$pg_database" || status=$?
echo "exit code: $status"
echo
echo "== Log ($work/demo.log)"
cat "$work/demo.log"

echo
echo "== Verification: every row and value of the copy against the source"
check=0
"$QM_BUILD_DIR/tools/copy-check/copy-check" --mssql-database QuillmoorDemo --pg-database "$pg_database" \
  dbo.Customers=dbo.Customers dbo.TypeShowcase=dbo.TypeShowcase \
  inventory.Products=inventory.Products sales.Orders=sales.Orders \
  "sales.Order Lines=sales.Order Lines" sales.Events=sales.Events || check=$?

echo
if [ "$status" -eq 0 ] && [ "$check" -eq 0 ]; then
  echo "Demo succeeded: every table was copied and every value matches."
else
  echo "Demo FAILED (quillmoor exit code $status, verification exit code $check)." >&2
  exit 1
fi
