#!/usr/bin/env bash
# Installs the Debian packages the show needs (only when some are missing), then configures and builds into build/.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake pkg-config
  libsdl1.2-dev libx11-dev libgl-dev libglu1-mesa-dev libpng-dev zlib1g-dev libfreetype-dev libftgl-dev
  libtinyxml-dev libmpg123-dev libfftw3-dev libmp3lame-dev libgtest-dev libpulse-dev libasound2-dev
  pulseaudio pulseaudio-utils libasound2-plugins
  xvfb xauth xdotool imagemagick fonts-dseg fonts-dejavu-core xfonts-base sox libsox-fmt-mp3 ffmpeg
  clang libclang-rt-14-dev
  help2man dpkg-dev lintian desktop-file-utils devscripts appstream
)

missing=()
for pkg in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build build -j "$(nproc)"
