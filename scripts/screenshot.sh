#!/usr/bin/env bash
# Screenshots of the desktop program on a virtual X server: the whole screen after the
# sample picture has been opened and repaired, and once more during a live preview.
#
#   scripts/screenshot.sh [BUILD_DIR] [OUT_DIR]
#
# BUILD_DIR defaults to build/release, OUT_DIR to docs/screenshots. Needs xvfb-run and
# ImageMagick's import (QUELLMARK_SETUP_EXTRA=screenshots scripts/setup.sh installs them).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
out="${2:-docs/screenshots}"
bin="$build/bin"
[ -x "$bin/quellmark" ] || { echo "screenshot.sh: $bin/quellmark not built" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "screenshot.sh: xvfb-run missing" >&2; exit 1; }
command -v import >/dev/null || { echo "screenshot.sh: ImageMagick's import missing" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
sample="$work/sample.jpg"
if [ -x "$bin/quellmark-make-sample" ]; then
  "$bin/quellmark-make-sample" "$sample"
else
  # A synthetic scene at a low quality, so that its blocks show.
  convert -size 900x640 plasma:fractal -blur 0x2 -quality 12 "$sample"
fi
mkdir -p "$out"

# shoot NAME [VAR=VALUE ...]: runs the program on the sample, waits until the repair
# is on the screen, and saves the whole screen as OUT_DIR/NAME.png.
shoot() {
  local name="$1"
  shift
  env "$@" xvfb-run -a -s "-screen 0 1024x680x24" bash -c '
    set -e
    "$1" "$2" &
    pid=$!
    if command -v xwininfo >/dev/null; then
      for _ in $(seq 1 100); do
        xwininfo -root -tree 2>/dev/null | grep -q "\"Quellmark\"" && break
        sleep 0.1
      done
    fi
    sleep "${QUELLMARK_SHOT_DELAY:-4}"
    import -window root "$3"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
  ' shoot "$PWD/$bin/quellmark" "$sample" "$work/$name.png"
  # Fewer colours keep the file small; the picture stays readable.
  convert "$work/$name.png" -colors 256 -strip "PNG8:$out/$name.png"
  echo "$out/$name.png"
}

shoot main-window
shoot live-preview QUELLMARK_SCREENSHOT_DRAG=1
