#!/usr/bin/env bash
# Everything a fresh Debian 12 machine needs to pass the test suite:
# install missing packages, build the release preset, run every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh release
export QT_QPA_PLATFORM=offscreen
ctest --preset release
