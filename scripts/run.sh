#!/usr/bin/env bash
# Installs what is missing, builds the release preset, makes the sample photo
# and opens it in the desktop program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh release
bin=build/release/bin
sample="${TMPDIR:-/tmp}/quellmark-sample.jpg"
"$bin/quellmark-make-sample" "$sample"
exec "$bin/quellmark" "$sample"
