#!/usr/bin/env bash
# Installs every Debian package needed to build, test and run Тальвен.
# Idempotent: packages already present are left alone; `apt-get update` runs
# at most once, and only when something is missing.
set -euo pipefail

PACKAGES=(
  # build
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev
  libqt6opengl6-dev libxkbcommon-dev libgl-dev libvulkan-dev
  libsqlite3-dev libpq-dev libssl-dev libzip-dev libpugixml-dev
  # the help file: its reader (CHMLib), its compiler (chmcmd) and the map fix-up
  libchm-dev fp-utils python3
  libgtest-dev libgmock-dev libbenchmark-dev
  # the exchange tests validate records against the EAC-CPF schema
  libxml2-dev
  # tests and checks with real clients
  sqlite3 postgresql xvfb xauth x11-apps imagemagick file clang-format
  libreoffice-calc-nogui locales-all poppler-utils
  at-spi2-core python3-pyatspi dbus
  libxlsxwriter-dev
  # the Debian package and its checks
  debhelper dpkg-dev lintian desktop-file-utils appstream man-db
  # run
  fonts-dejavu-core fonts-liberation fonts-crosextra-carlito fonts-wine qt6-translations-l10n
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
