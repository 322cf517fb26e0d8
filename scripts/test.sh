#!/usr/bin/env bash
# Builds Quillmoor (into build/, or $QM_BUILD_DIR), checks the formatting, starts the test services,
# runs ctest (arguments go to ctest), stops the services.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
QM_TOP=$top
. "$top/scripts/lib/paths.sh"
"$top/scripts/setup.sh"
# One style for the whole tree: a file that is not formatted fails the run before any test.
"$top/scripts/format.sh" --check

. "$top/scripts/lib/services.sh"
trap stop_services EXIT
start_services
. "$QM_SERVICES_ENV"

cd "$QM_BUILD_DIR"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 900 -j"$(nproc)" "$@"
