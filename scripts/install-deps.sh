#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing the game need.
# Installs nothing when everything is already there. As root it runs apt-get;
# otherwise it goes through sudo; when neither works it prints the one line to run.
set -euo pipefail

PACKAGES=(
  # toolchain
  g++ cmake make pkg-config clang libclang-rt-dev
  # libraries the program links
  libsdl2-dev libgl-dev libpng-dev zlib1g-dev libfreetype-dev
  libogg-dev libvorbis-dev libopenal-dev libopenal1
  # the score server
  libcpp-httplib-dev libsqlite3-dev libsodium-dev libpq-dev
  # the asset generator
  libcairo2-dev
  # fonts the build copies into the data tree
  fonts-comic-neue fonts-dejavu-core fonts-roboto-unhinted fonts-league-spartan
  fonts-yanone-kaffeesatz
  # tests
  googletest libgtest-dev xvfb xdotool x11-utils libgl1-mesa-dri imagemagick
  # the score server's tests: a throwaway PostgreSQL, nginx in front of two servers
  postgresql nginx
  # the web pages' test: a headless browser takes their screenshots
  chromium
  # validators of the installed desktop entry and metainfo
  desktop-file-utils appstream
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  SUDO=(sudo)
else
  echo "Missing packages. Run this once, then try again:"
  echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}"
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -q || true
"${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
