#!/usr/bin/env bash
# Installs what building, running and testing need on a Debian 12 machine (run as root).
# Only what is missing is installed, so a second run costs a second.
set -euo pipefail

PACKAGES=(
  cmake g++ make ninja-build pkg-config git
  libwxgtk3.2-dev libcairo2-dev libpango1.0-dev libpulse-dev
  fonts-noto-cjk locales adwaita-icon-theme
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth x11-utils xdotool imagemagick
  pulseaudio pulseaudio-utils
  pipewire pipewire-pulse wireplumber
  sox ffmpeg libsndfile1-dev sndfile-programs libfftw3-dev
  poppler-utils librsvg2-bin xclip
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The tests check that stored numbers ignore a comma-decimal locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' >> /etc/locale.gen
  locale-gen >/dev/null
fi
