#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running need, and only those missing,
# so that a second run costs a few milliseconds.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n qt6-tools-dev qt6-l10n-tools
  zlib1g-dev libexpat1-dev libpcre2-dev libblkid-dev
  fonts-wqy-microhei
  xvfb xauth x11-utils
  libxml2-utils fdupes xdotool strace hashdeep python3
  clang libclang-rt-14-dev
  help2man systemd desktop-file-utils appstream shared-mime-info libglib2.0-bin dpkg-dev librsvg2-bin imagemagick
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
