#!/usr/bin/env bash
# The main job. Until the demo conversion exists it builds the program and shows its usage.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/build/quillmoor" --help
