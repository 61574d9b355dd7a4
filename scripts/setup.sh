#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the tools need, when
# any is missing. Uses sudo when not run as root. Safe to run again.
# On Fedora (dnf) and Arch Linux (pacman) it installs those systems' names of the
# same packages instead: clang-format is Fedora's clang-tools-extra and part of Arch's
# clang, libjpeg-turbo's tools and gmock part of Arch's libjpeg-turbo and gtest; man-db
# (with groff) renders the manual pages in the tests. The Debian package checks
# (lintian, dpkg-dev) have no counterpart there: that test is left out of such builds.
set -euo pipefail

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi

if ! command -v apt-get >/dev/null 2>&1; then
  if command -v dnf >/dev/null 2>&1; then
    $sudo dnf install -y gcc-c++ cmake ninja-build pkgconf-pkg-config \
      libjpeg-turbo-devel libpng-devel zlib-devel libdeflate-devel libexif-devel \
      qt6-qtbase-devel qt6-qtbase-gui dejavu-sans-fonts \
      gtest-devel gmock-devel google-benchmark-devel \
      clang clang-tools-extra compiler-rt libjpeg-turbo-utils time \
      fpc desktop-file-utils appstream \
      scdoc man-db parallel rsync bash-completion file
    exit 0
  fi
  if command -v pacman >/dev/null 2>&1; then
    $sudo pacman -S --needed --noconfirm base-devel cmake ninja pkgconf \
      libjpeg-turbo libpng zlib libdeflate libexif qt6-base ttf-dejavu gtest benchmark \
      clang compiler-rt time fpc desktop-file-utils appstream \
      scdoc man-db parallel rsync bash-completion file
    exit 0
  fi
  echo "setup.sh: no apt-get, dnf or pacman here; see the README for what to install" >&2
  exit 1
fi

packages=(
  build-essential cmake ninja-build pkg-config
  libjpeg62-turbo-dev libpng-dev zlib1g-dev libdeflate-dev libexif-dev
  qt6-base-dev qt6-qpa-plugins fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev
  clang clang-format libclang-rt-14-dev
  libjpeg-turbo-progs time
  fp-utils desktop-file-utils appstream
  scdoc man-db bash-completion parallel rsync lintian dpkg-dev file
)
if [ "${QUELLMARK_SETUP_EXTRA:-}" = "screenshots" ]; then
  packages+=(xvfb x11-apps x11-utils xdotool imagemagick xauth openbox)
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

echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
