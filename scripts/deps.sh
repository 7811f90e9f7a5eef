#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; does nothing when they are all there.
# --bench adds what only scripts/bench_server.sh uses (Redis, the reference it measures against).
# The score server's tests start their own PostgreSQL cluster from the postgresql package. The install test
# makes the .deb (dpkg-dev's dpkg-shlibdeps, file) and checks the menu entry (desktop-file-validate).
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  libbullet-dev libsqlite3-dev libasio-dev libpng-dev libpq-dev postgresql libicu-dev
  libsdl2-dev libsdl2-ttf-dev fonts-dejavu-core libgl-dev libgl1-mesa-dri
  xvfb xauth clang clang-format libclang-rt-14-dev
  dpkg-dev file desktop-file-utils
)
if [ "${1:-}" = "--bench" ]; then
  packages+=(redis-server redis-tools)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing missing packages: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi
