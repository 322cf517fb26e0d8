#!/usr/bin/env bash
# Installs every Debian package Quillmoor needs, then configures and builds into the build folder
# (build/, or $QM_BUILD_DIR).
# Safe to run again: packages already present are not reinstalled.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
QM_TOP=$top
. "$top/scripts/lib/paths.sh"

packages=(
  build-essential cmake pkg-config git
  libpq-dev freetds-dev freetds-bin libpcre2-dev libssh-dev nettle-dev
  qt6-base-dev libsqlite3-dev googletest libgtest-dev libgmock-dev libbenchmark-dev
  postgresql openssh-server python3-tds pgloader
  xdg-utils procps iproute2 valgrind hyperfine time cron clang-format
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake -S "$top" -B "$QM_BUILD_DIR" -DCMAKE_BUILD_TYPE=${QM_BUILD_TYPE:-RelWithDebInfo} >/dev/null
cmake --build "$QM_BUILD_DIR" -j"$(nproc)"
