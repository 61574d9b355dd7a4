#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the tools need, when
# any is missing. Uses sudo when not run as root. Safe to run again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libjpeg62-turbo-dev libpng-dev zlib1g-dev
  qt6-base-dev qt6-qpa-plugins fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev
  clang clang-format libclang-rt-14-dev
  libjpeg-turbo-progs time
  fp-utils desktop-file-utils appstream
)
if [ "${QUELLMARK_SETUP_EXTRA:-}" = "screenshots" ]; then
  packages+=(xvfb x11-apps x11-utils xdotool imagemagick xauth)
fi
# scripts/quality.sh: metrics, and the photos the measurement sets are made of.
if [ "${QUELLMARK_SETUP_EXTRA:-}" = "quality" ]; then
  packages+=(python3-skimage python3-pil plasma-workspace-wallpapers lomiri-wallpapers)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
