#!/usr/bin/env bash
# Formats the C++ sources with clang-format (the .clang-format files of the tree).
# --check lists the files that differ from their formatted form and exits non-zero if any do.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

clang_format=${CLANG_FORMAT:-clang-format}
command -v "$clang_format" >/dev/null || { echo "format: $clang_format is not installed" >&2; exit 2; }

mapfile -t files < <(git ls-files -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' \
  'tools/*.cpp' 'tools/*.h' 'bench/*.cpp' 'bench/*.h')

if [ "${1:-}" = "--check" ]; then
  # Each file on its own so that the message names it; several at once to keep it quick.
  differing=$(printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -I{} sh -c \
    '"$0" --dry-run --Werror "$1" >/dev/null 2>&1 || echo "$1"' "$clang_format" {})
  if [ -n "$differing" ]; then
    echo "$differing" | sed 's/^/format: not formatted: /' >&2
    echo "format: run scripts/format.sh to format them" >&2
    exit 1
  fi
  exit 0
fi
"$clang_format" -i "${files[@]}"
