#!/usr/bin/env bash
# Installs what Lumidrop needs from Debian's packages (only what is missing) and builds it.
# Usage: scripts/setup.sh [build folder] [extra CMake arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(build-essential cmake ninja-build pkg-config qt6-base-dev qt6-svg-dev
          qt6-translations-l10n qt6-l10n-tools qt6-tools-dev fonts-ipafont-gothic libturbojpeg0-dev libjpeg62-turbo-dev libgtest-dev
          libjpeg-turbo-progs clang libclang-rt-14-dev xvfb xauth trayer xdotool x11-utils
          desktop-file-utils appstream e2fsprogs mount exfat-fuse exfatprogs
          dosfstools libexiv2-dev libheif-dev libgphoto2-dev libssl-dev libsqlite3-dev openbox lintian devscripts dbus-daemon weston qt6-wayland)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build="${1:-build}"
shift || true
cmake -S . -B "$build" -G Ninja "$@" >/dev/null
# BUILD_TARGETS names what to build (scripts/start.sh: only the programs); else everything.
if [ -n "${BUILD_TARGETS:-}" ]; then
  # shellcheck disable=SC2086
  cmake --build "$build" -j2 --target $BUILD_TARGETS
else
  cmake --build "$build" -j2
fi
