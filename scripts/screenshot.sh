#!/usr/bin/env bash
# Screenshots of the desktop program on a virtual X server, driven from outside with
# xdotool as a user would drive it: the main window after the sample picture has been
# opened and repaired, and once more while the "Filter strength" slider is dragged
# (the live preview on the screen, the mouse button still held).
#
#   scripts/screenshot.sh [BUILD_DIR] [OUT_DIR] [TUTORIAL_DIR]
#
# BUILD_DIR defaults to build/release, OUT_DIR to docs/screenshots. With TUTORIAL_DIR
# (help/tutorial) the tutorial's pictures are taken too: the main window, the live
# preview, the advanced panel and three skins. Needs xvfb-run, xdotool and
# ImageMagick (QUELLMARK_SETUP_EXTRA=screenshots scripts/setup.sh installs them).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
out="${2:-docs/screenshots}"
tutorial="${3:-}"
bin="$build/bin"
[ -x "$bin/quellmark" ] || { echo "screenshot.sh: $bin/quellmark not built" >&2; exit 1; }
for tool in xvfb-run xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "screenshot.sh: $tool missing" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
sample="$work/sample.jpg"
if [ -x "$bin/quellmark-make-sample" ]; then
  "$bin/quellmark-make-sample" "$sample"
else
  # A synthetic scene at a low quality, so that its blocks show.
  convert -size 900x640 plasma:fractal -blur 0x2 -quality 12 "$sample"
fi
mkdir -p "$work/shots"

# The session runs inside the virtual server. Without a window manager the main window
# has no frame and sits where the program centres it; every position below is in the
# window's own pixels, from the layout of its tool bar and bottom panel.
cat >"$work/session.sh" <<'SESSION'
set -euo pipefail
program="$1" sample="$2" shots="$3" tutorial="$4" delay="$5"
"$program" "$sample" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
wid=""
for _ in $(seq 1 100); do
  wid="$(xdotool search --name '^Quellmark$' 2>/dev/null | head -n 1 || true)"
  [ -n "$wid" ] && break
  sleep 0.1
done
[ -n "$wid" ] || { echo "screenshot.sh: the main window did not appear" >&2; exit 1; }
sleep "$delay" # the repair of the sample
eval "$(xdotool getwindowgeometry --shell "$wid")"
left="$X" top="$Y" height="$HEIGHT"

at() { # at X Y: the mouse to window pixel (X, Y)
  xdotool mousemove "$((left + $1))" "$((top + $2))"
}
away() { # the mouse off the window, so that no hover or hint shows
  xdotool mousemove 0 0
  sleep 0.5
}
shot() { # shot NAME: the window as it is on the screen
  import -window "$wid" "$shots/$1.png"
}
click() { # click X Y, then time to redraw
  at "$1" "$2"
  xdotool click 1
  sleep "${3:-1}"
}
# The bottom panel is 34 pixels high in simple mode, its controls centred on this line.
panel=$((height - 17))
skin() { # skin N: item N (0 = "Default") of the menu the "Change skin" button pops up
  click 344 47 0.5 # the button at 326..362, the tool bar 42 high under the menu bar
  for _ in $(seq 0 "$1"); do xdotool key Down; done
  xdotool key Return
  away
  sleep 1
}

away
shot main-window

# Press on the thumb of "Filter strength" (the slider at 180, 130 wide, at 20 of
# 0..100), drag it to the right and hold it there: the square shows the repair at
# the new strength until the button comes up.
thumb=$((180 + 6 + (130 - 12) * 20 / 100))
at "$thumb" "$panel"
xdotool mousedown 1
for step in 10 20 30 40 50; do
  at $((thumb + step)) "$panel"
  sleep 0.1
done
sleep 0.5
shot live-preview
xdotool mouseup 1
sleep 0.3

if [ -n "$tutorial" ]; then
  click 410 "$panel" "$delay" # "Default": the sliders back at 20 and the repair again
  away
  shot main_window
  at "$thumb" "$panel"
  xdotool mousedown 1
  for step in 10 20 30 40 50; do
    at $((thumb + step)) "$panel"
    sleep 0.1
  done
  sleep 0.5
  shot preview
  xdotool mouseup 1
  click 410 "$panel" "$delay"
  click 18 "$panel" # "Advanced"
  away
  shot advanced
  click 18 $((height - 28)) # "Advanced" again, in the 56 pixels of the advanced panel
  skin 1
  shot skin_alien
  skin 3
  shot skin_jezz
  skin 8
  shot skin_none
fi
SESSION

xvfb-run -a -s "-screen 0 1024x680x24" \
  bash "$work/session.sh" "$PWD/$bin/quellmark" "$sample" "$work/shots" "$tutorial" \
  "${QUELLMARK_SHOT_DELAY:-4}" 2>"$work/session.log" ||
  { cat "$work/session.log" >&2; exit 1; }

mkdir -p "$out"
for name in main-window live-preview; do
  # Fewer colours keep the file small; the picture stays readable.
  convert "$work/shots/$name.png" -colors 256 -strip "PNG8:$out/$name.png"
  echo "$out/$name.png"
done
if [ -n "$tutorial" ]; then
  mkdir -p "$tutorial"
  for name in main_window preview advanced skin_alien skin_jezz skin_none; do
    convert "$work/shots/$name.png" -strip "$tutorial/$name.png"
    echo "$tutorial/$name.png"
  done
fi
