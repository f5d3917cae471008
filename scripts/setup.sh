#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need.
# Idempotent: does nothing when everything is already there.
set -euo pipefail

PACKAGES=(cmake ninja-build g++ ccache pkg-config clang-tidy clang-format python3 libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-translations-l10n libqt6opengl6-dev qt6-charts-dev libqt6sql6-sqlite libqt6sql6-psql
  libxlsxwriter-dev libzint-dev libcurl4-openssl-dev libfreexl-dev libzip-dev libpugixml-dev
  libsodium-dev libpq-dev libjpeg-dev zlib1g-dev postgresql xvfb xauth fonts-noto-cjk fonts-dejavu-core
  poppler-utils sqlite3 libsqlite3-dev)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "setup: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
