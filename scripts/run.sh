#!/usr/bin/env bash
# Installs what is missing, builds the release preset, makes the sample photo
# and starts the program's main job on it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh release
bin=build/release/bin
sample="${TMPDIR:-/tmp}/quellmark-sample.jpg"
"$bin/quellmark-make-sample" "$sample"
if [ -x "$bin/quellmark" ]; then
  exec "$bin/quellmark" "$sample"
fi
# Until the desktop program exists: read the sample and write it back in every format.
exec "$bin/quellmark-demo" "$sample" "${TMPDIR:-/tmp}/quellmark-demo"
