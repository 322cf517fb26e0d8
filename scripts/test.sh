#!/usr/bin/env bash
# Builds Quillmoor, starts the test services, runs ctest (arguments go to ctest), stops the services.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"

export QM_TOP=$top
. "$top/scripts/lib/services.sh"
trap stop_services EXIT
start_services
. "$QM_SERVICES_ENV"

cd "$top/build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 900 -j"$(nproc)" "$@"
