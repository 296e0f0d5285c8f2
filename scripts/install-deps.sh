#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running need,
# and only those that are missing. Uses sudo when not run as root.
set -euo pipefail
packages=(
  cmake ninja-build g++ make pkg-config
  qt6-base-dev qt6-serialport-dev libqt6sql6-sqlite libqt6sql6-psql postgresql qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  libgl-dev libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format
  fonts-dejavu-core fonts-wine
  poppler-utils
  libxml2-utils
  dpkg-dev desktop-file-utils appstream
  locales
)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q "${missing[@]}"
fi

# The tests run the program under German, French and Swiss settings.
locales=(de_DE fr_FR de_CH)
generate=0
for l in "${locales[@]}"; do
  if ! locale -a 2>/dev/null | grep -qi "^${l}\.utf-\?8$"; then
    generate=1
    if ! grep -q "^${l}.UTF-8 UTF-8" /etc/locale.gen 2>/dev/null; then
      echo "${l}.UTF-8 UTF-8" | $sudo tee -a /etc/locale.gen >/dev/null
    fi
  fi
done
if [ $generate -eq 1 ]; then
  $sudo locale-gen
fi
