#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need, skipping those already
# installed. Run as root (or with sudo available).
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ clang libclang-rt-14-dev lld pkg-config libgtest-dev libgmock-dev
  libbenchmark-dev zlib1g-dev libzstd-dev liblz4-dev
  # libraries of the platform layer and the launcher
  libsdl2-dev libsdl2-mixer-dev libfreetype-dev libfontconfig-dev libjpeg62-turbo-dev
  libcurl4-openssl-dev libgtk-3-dev libwebkit2gtk-4.1-dev libcairo2-dev libx11-dev libpng-dev
  # fonts: the Western faces (the condensed one stands in for "Segoe UI") and the CJK face; the
  # serif face of the art generator's captions
  fonts-dejavu-core fonts-dejavu-extra fonts-wqy-zenhei fonts-linuxlibertine
  # end-to-end tests and the demo's page server; the Ogg Vorbis encoder for the music test; the
  # X core fonts, without which SDL can show no message box under a fresh Xvfb
  xvfb xauth xdotool python3 vorbis-tools xfonts-base
  # the end-to-end tests' JPEG decoder, independent of the game's encoder library
  libstb-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
# Package lists are fetched only when the install cannot find what it needs.
if ! $SUDO apt-get install -y --no-install-recommends "${missing[@]}"; then
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
