#!/usr/bin/env bash
# Screenshots of the desktop program on a virtual X server with a window manager
# (openbox), driven from outside with xdotool as a user would drive it, on a real
# photo: a part of data/photos/dandelions_q30.jpg (CC0, see its PROVENANCE.md), cut
# losslessly on the block grid so that its compression blocks stay as they are. The
# windows show it at 200 %, where the 8 x 8 blocks of the soft background and the
# repair of them can be judged. The pictures keep their full colour.
#
#   scripts/screenshot.sh [BUILD_DIR] [OUT_DIR] [TUTORIAL_DIR]
#
# BUILD_DIR defaults to build/release, OUT_DIR to docs/screenshots (the README's main
# window and live preview). With TUTORIAL_DIR (help/tutorial) the tutorial's pictures
# are taken too: the main window, the live preview, the advanced panel and three skins.
# Needs xvfb-run, openbox, xdotool, jpegtran and ImageMagick
# (QUELLMARK_SETUP_EXTRA=screenshots scripts/setup.sh installs them).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
out="${2:-docs/screenshots}"
tutorial="${3:-}"
bin="$build/bin"
photo=data/photos/dandelions_q30.jpg
[ -x "$bin/quellmark" ] || { echo "screenshot.sh: $bin/quellmark not built" >&2; exit 1; }
[ -f "$photo" ] || { echo "screenshot.sh: $photo missing" >&2; exit 1; }
for tool in xvfb-run openbox xdotool xwininfo import convert jpegtran; do
  command -v "$tool" >/dev/null || { echo "screenshot.sh: $tool missing" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The dandelion's lit seeds against the blurred meadow: fine detail beside smooth
# areas where the blocks show. Offsets are multiples of 16, the photo's block grid.
sample="$work/dandelion.jpg"
jpegtran -copy all -crop 1024x768+1792+160 "$photo" >"$sample"
mkdir -p "$work/shots" "$work/config"

cat >"$work/session.sh" <<'SESSION'
set -euo pipefail
program="$1" sample="$2" shots="$3" tutorial="$4" delay="$5"
# Settings of its own: the program starts as at a first start, whatever the user
# running this has chosen.
export XDG_CONFIG_HOME="$6"
openbox >/dev/null 2>&1 &
sleep 1
"$program" "$sample" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
wid=""
for _ in $(seq 1 100); do
  wid="$(xdotool search --onlyvisible --name '^Quellmark' 2>/dev/null | head -n 1 || true)"
  [ -n "$wid" ] && break
  sleep 0.1
done
[ -n "$wid" ] || { echo "screenshot.sh: the main window did not appear" >&2; exit 1; }
sleep "$delay" # the repair
# The window as it opens at a first start, centred on the screen.
xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
sleep 0.5
# Where the client area lies on the screen (xdotool's geometry counts the window
# manager's frame twice).
info="$(xwininfo -id "$wid")"
left="$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")"
top="$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")"
height="$(sed -n 's/.*Height: *//p' <<<"$info")"
WIDTH="$(sed -n 's/.*Width: *//p' <<<"$info")" HEIGHT="$height"
echo "window $wid at $left,$top size ${WIDTH}x$HEIGHT" >&2
at() { # at X Y: the mouse to window pixel (X, Y)
  xdotool mousemove "$((left + $1))" "$((top + $2))"
}
away() { # the mouse off the window, so that no hover or hint shows
  xdotool mousemove 0 0
  sleep 0.5
}
shot() { # shot NAME: the window's client area as it is on the screen, with what lies
  # over it (a tip), which a capture of the window alone leaves black
  import -window root -crop "${WIDTH}x$HEIGHT+$left+$top" +repage "$shots/$1.png"
}
click() { # click X Y, then time to redraw
  at "$1" "$2"
  xdotool click 1
  sleep "${3:-1}"
}
keys() { # keys KEY...: typed into the main window, which has the focus
  for key in "$@"; do
    xdotool key "$key"
    sleep 0.3
  done
}
zoom200() { # both windows from 100 % to 200 % (Ctrl+0, then five steps of 20 %)
  keys ctrl+0 ctrl+equal ctrl+equal ctrl+equal ctrl+equal ctrl+equal
  sleep 1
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
# Press on the thumb of "Filter strength" (the slider at 180, 130 wide, at 20 of
# 0..100), drag it to the right and hold it there: the square shows the repair at the
# new strength until the button comes up.
thumb=$((180 + 6 + (130 - 12) * 20 / 100))
drag_preview() {
  at "$thumb" "$panel"
  xdotool mousedown 1
  for step in 10 20 30 40 50; do
    at $((thumb + step)) "$panel"
    sleep 0.1
  done
  sleep 2 # the value's tip and the square drawn
}

zoom200
away
shot main-window
drag_preview
shot live-preview
[ -n "${QUELLMARK_SHOT_DEBUG:-}" ] && import -window root "$shots/root.png"
xdotool mouseup 1
sleep 0.5

if [ -n "$tutorial" ]; then
  cp "$shots/main-window.png" "$shots/main_window.png"
  cp "$shots/live-preview.png" "$shots/preview.png"
  click 410 "$panel" "$delay" # "Default": the sliders back at 20 and the repair again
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

xvfb-run -a -s "-screen 0 1280x800x24" \
  bash "$work/session.sh" "$PWD/$bin/quellmark" "$sample" "$work/shots" "$tutorial" \
  "${QUELLMARK_SHOT_DELAY:-6}" "$work/config" 2>"$work/session.log" ||
  { cat "$work/session.log" >&2; exit 1; }
if [ -n "${QUELLMARK_SHOT_DEBUG:-}" ]; then
  cat "$work/session.log" >&2
  cp "$work/shots/root.png" "$out/root.png" 2>/dev/null || true
fi

# Full colour: a reduced palette would add banding of its own to the very gradients
# the pictures are about.
mkdir -p "$out"
for name in main-window live-preview; do
  convert "$work/shots/$name.png" -strip "$out/$name.png"
  echo "$out/$name.png"
done
if [ -n "$tutorial" ]; then
  mkdir -p "$tutorial"
  for name in main_window preview advanced skin_alien skin_jezz skin_none; do
    convert "$work/shots/$name.png" -strip "$tutorial/$name.png"
    echo "$tutorial/$name.png"
  done
fi
