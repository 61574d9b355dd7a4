#!/usr/bin/env bash
# Times quellmark-cli on a 12-megapixel JPEG that it makes itself, against libjpeg-turbo's
# djpeg decoding the same file in the same run (these machines are shared, so only the
# ratio means something), and reports the tool's peak memory per pixel.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset release >/dev/null
cmake --build --preset release
bin=build/release/bin

work=$(mktemp -d "${TMPDIR:-/tmp}/quellmark-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
width=4000 height=3000 runs=5
photo="$work/photo.jpg"
"$bin/quellmark-make-sample" "$photo" --size "${width}x${height}" --quality 30

# Median wall time of $runs runs of the command, in nanoseconds.
median_ns() {
  local times=() start end
  for ((i = 0; i < runs; i++)); do
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    times+=($((end - start)))
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p"
}

ms() { echo "$(($1 / 1000000)) ms"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

cli_default=("$bin/quellmark-cli" --quiet --force -f bmp -o "$work/out.bmp" "$photo")
cli_max=("${cli_default[@]}" --blotch 100 --artifacts 100 --contrast 100 --crispness 100)

djpeg_ns=$(median_ns djpeg -bmp -outfile "$work/djpeg.bmp" "$photo")
default_ns=$(median_ns "${cli_default[@]}")
max_ns=$(median_ns "${cli_max[@]}")

echo "picture: ${width} x ${height} JPEG, quality 30, 4:2:0; median of $runs runs each"
echo "cores: $(nproc)"
echo "djpeg -bmp:                      $(ms "$djpeg_ns")"
echo "quellmark-cli -f bmp, default:   $(ms "$default_ns")  ratio to djpeg $(ratio "$default_ns" "$djpeg_ns")"
echo "quellmark-cli -f bmp, all 100:   $(ms "$max_ns")  ratio to djpeg $(ratio "$max_ns" "$djpeg_ns")"

if [ -x /usr/bin/time ]; then
  for label in default "all 100"; do
    if [ "$label" = default ]; then cmd=("${cli_default[@]}"); else cmd=("${cli_max[@]}"); fi
    kib=$( { /usr/bin/time -f %M "${cmd[@]}" >/dev/null; } 2>&1 | tail -n 1)
    echo "peak memory, $label: $((kib * 1024)) bytes = $(ratio $((kib * 1024)) $((width * height))) bytes per pixel"
  done
else
  echo "peak memory: /usr/bin/time is not installed (Debian package 'time')"
fi
