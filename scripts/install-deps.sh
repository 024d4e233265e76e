#!/usr/bin/env bash
# Installs every Debian 12 package that building, testing and running Tessaroven needs.
# Idempotent: packages already installed are skipped, and apt is not touched when none is missing.
set -euo pipefail

PACKAGES=(
  # build
  build-essential cmake pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev qt6-pdf-dev qt6-svg-dev libqt6opengl6-dev libgl-dev libxkbcommon-dev libvulkan-dev
  qt6-l10n-tools qt6-tools-dev-tools
  libsqlite3-dev libzip-dev zlib1g-dev nlohmann-json3-dev libxlsxwriter-dev libmd4c-dev libmd4c-html0-dev libqpdf-dev libpoppler-cpp-dev
  libpango1.0-dev libcairo2-dev
  libbenchmark-dev
  # run
  qt6-qpa-plugins libqt6pdfwidgets6 libqt6svg6 fonts-dejavu-core fonts-liberation2 fonts-noto-core fonts-noto-cjk
  # tests and their real consumers
  xvfb xauth iproute2 util-linux libxml2-utils poppler-utils qpdf zip unzip python3
  libreoffice-writer-nogui libreoffice-calc-nogui
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
