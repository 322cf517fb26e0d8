#!/usr/bin/env bash
# The main job: installs and builds what is missing, starts a private PostgreSQL and the TDS test
# server (a SQL Server stand-in) loaded with the sample database "QuillmoorDemo", migrates every
# schema of it with one quillmoor command line (migrate=*, native PostgreSQL tables, the session
# files saved beside it), prints the command, its log, the saved sessions and one created table,
# and checks every table of the copy against the source value by value. The servers it started
# are stopped again, also when something fails.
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

# The main conversion: every schema of the source in one command line, tables in PostgreSQL's own
# style, with the equivalent session files saved beside it.
command=("$QM_BUILD_DIR/quillmoor" migrate='*' save_sessions="$work/sessions" logfile="$work/demo.log"
  mssql_server="$QM_TDS_HOST" mssql_port="$QM_TDS_PORT" mssql_username="$QM_TDS_USER"
  mssql_password="$QM_TDS_PASSWORD" mssql_database=QuillmoorDemo mssql_auth=server
  postgres_server="$QM_PG_HOST" postgres_port="$QM_PG_PORT" postgres_username="$QM_PG_USER"
  postgres_password="$QM_PG_PASSWORD" postgres_database="$pg_database")
echo
echo "== The migration, one command line (passwords shown as ***)"
shown=""
for argument in "${command[@]}"; do
  case $argument in
    *_password=*) argument="${argument%%=*}=***" ;;
  esac
  shown+="${shown:+ }'$argument'"
done
echo "$shown"
echo
status=0
"${command[@]}" || status=$?
echo "exit code: $status"
echo
echo "== Log ($work/demo.log)"
cat "$work/demo.log"

echo
echo "== Session files written by save_sessions= ($work/sessions)"
for f in "$work"/sessions/*.ula "$work"/sessions/migration.workspace; do
  echo "--- $(basename "$f")"
  cat "$f"
done

echo
echo "== A created table: \\d sales.orders"
PGPASSWORD=$QM_PG_PASSWORD psql -h "$QM_PG_HOST" -p "$QM_PG_PORT" -U "$QM_PG_USER" \
  -d "$pg_database" -c '\d sales.orders'

echo
echo "== Verification: every row and value of the copy against the source"
check=0
"$QM_BUILD_DIR/tools/copy-check/copy-check" --mssql-database QuillmoorDemo --pg-database "$pg_database" \
  dbo.Customers=public.customers dbo.TypeShowcase=public.typeshowcase \
  inventory.Products=inventory.products sales.Orders=sales.orders \
  "sales.Order Lines=sales.order_lines" sales.Events=sales.events || check=$?

echo
if [ "$status" -eq 0 ] && [ "$check" -eq 0 ]; then
  echo "Demo succeeded: every table was copied and every value matches."
else
  echo "Demo FAILED (quillmoor exit code $status, verification exit code $check)." >&2
  exit 1
fi
