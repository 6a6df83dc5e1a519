#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Quillbox need.
# Quiet when everything is already there.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config clang-format clang-16 libclang-rt-16-dev
  qt6-base-dev qt6-base-dev-tools libqt6dbus6 libqt6svg6 libxcb-cursor0 fonts-dejavu-core
  libsqlite3-dev sqlite3
  postgresql libpq-dev
  mdbtools-dev pxlib-dev
  libsecret-1-dev radicale gnome-keyring
  googletest libgtest-dev libbenchmark-dev
  dbus xvfb xauth
  poppler-utils
  groff-base appstream
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
