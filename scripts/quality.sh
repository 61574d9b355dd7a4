#!/usr/bin/env bash
# Measures the repair on a set of photos from Debian's packages against their originals:
# PSNR-RGB, SSIM-Y and PSNR-B of plain decoding, the desktop's default and the CLI's
# default at JPEG qualities 10, 20, 30, 50 and 75.
#
#   scripts/quality.sh [--set development|held-out] [--per-photo]
#                      [--method NAME="CLI OPTIONS"]...
#
# The development set: scikit-image's sample photos, KDE Plasma wallpapers reduced 2:1 and
# the project's own synthetic scene; the held-out set: the Lomiri wallpapers reduced 2:1,
# which no rule is fitted on. The photos and their JPEG files are kept in a cache under
# the system's temporary directory. Uses the release build (built here if missing).
set -euo pipefail
cd "$(dirname "$0")/.."

QUELLMARK_SETUP_EXTRA=quality scripts/setup.sh
build=${QUELLMARK_BUILD_DIR:-build/release}
if [ ! -x "$build/bin/quellmark-cli" ] || [ ! -x "$build/bin/quellmark-make-sample" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release -j 4 --target quellmark-cli quellmark-make-sample
fi
exec /usr/bin/python3 scripts/quality.py --cli "$build/bin/quellmark-cli" \
  --make-sample "$build/bin/quellmark-make-sample" "$@"
