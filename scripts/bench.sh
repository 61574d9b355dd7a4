#!/usr/bin/env bash
# Times quellmark-cli on a 12-megapixel JPEG that it makes itself, against libjpeg-turbo's
# djpeg decoding the same file in the same run (these machines are shared, so only ratios
# measured side by side mean something). The repair runs are pinned to two processors, as
# on the two-core machine the figures are meant for; BENCH_CPUS picks them (default: the
# first two this process may run on).
#
# Figures: the repair at the default positions and with all sliders at 100 against djpeg,
# the peak memory per pixel, --threads 2 against --threads 1 on one file, --jobs 2 against
# --jobs 1 on eight files, and the engine's part of a live preview against a full run.
set -euo pipefail
cd "$(dirname "$0")/.."

# QUELLMARK_BENCH_BIN: use the executables of an existing build instead of building the
# release preset.
if [ -n "${QUELLMARK_BENCH_BIN:-}" ]; then
  bin=$QUELLMARK_BENCH_BIN
else
  cmake --preset release >/dev/null
  cmake --build --preset release
  bin=build/release/bin
fi

if [ -z "${BENCH_CPUS:-}" ]; then
  allowed=$(taskset -pc $$ | sed 's/.*: //')
  BENCH_CPUS=$(python3 -c '
import sys
cpus = []
for part in sys.argv[1].split(","):
    lo, _, hi = part.partition("-")
    cpus += range(int(lo), int(hi or lo) + 1)
print(",".join(map(str, cpus[:2])))' "$allowed")
fi
pin=(taskset -c "$BENCH_CPUS")

work=$(mktemp -d "${TMPDIR:-/tmp}/quellmark-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
width=4000 height=3000 runs=5
photo="$work/photo.jpg"
"$bin/quellmark-make-sample" "$photo" --size "${width}x${height}" --quality 30
for i in 1 2 3 4 5 6 7 8; do
  "$bin/quellmark-make-sample" "$work/batch$i.jpg" --size "${width}x${height}" --quality 30
done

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

cli=("${pin[@]}" "$bin/quellmark-cli" --quiet --force -f bmp)
cli_default=("${cli[@]}" -o "$work/out.bmp" "$photo")
cli_max=("${cli_default[@]}" --blotch 100 --artifacts 100 --contrast 100 --crispness 100)

djpeg_ns=$(median_ns "${pin[@]}" djpeg -bmp -outfile "$work/djpeg.bmp" "$photo")
default_ns=$(median_ns "${cli_default[@]}")
max_ns=$(median_ns "${cli_max[@]}")
one_thread_ns=$(median_ns "${cli_default[@]}" --threads 1)
two_threads_ns=$(median_ns "${cli_default[@]}" --threads 2)

mkdir -p "$work/batch"
batch=("${cli[@]}" --threads 1 -o "$work/batch" "$work"/batch?.jpg)
runs=3
one_job_ns=$(median_ns "${batch[@]}" --jobs 1)
two_jobs_ns=$(median_ns "${batch[@]}" --jobs 2)

echo "picture: ${width} x ${height} JPEG, quality 30, 4:2:0, saved as BMP; median of 5 runs each"
echo "cores: $(nproc) available; repair runs pinned to processors $BENCH_CPUS"
echo "djpeg -bmp:                          $(ms "$djpeg_ns")"
echo "quellmark-cli, default (20,20,0,4):  $(ms "$default_ns")  ratio to djpeg $(ratio "$default_ns" "$djpeg_ns")  (target <= 3)"
echo "quellmark-cli, all sliders 100:      $(ms "$max_ns")  ratio to djpeg $(ratio "$max_ns" "$djpeg_ns")  (target <= 8)"

if [ -x /usr/bin/time ]; then
  kib=$( { /usr/bin/time -f %M "${cli_default[@]}" >/dev/null; } 2>&1 | tail -n 1)
  echo "peak memory, default:                $((kib * 1024)) bytes = $(ratio $((kib * 1024)) $((width * height))) bytes per pixel  (target <= 14)"
else
  echo "peak memory: /usr/bin/time is not installed (Debian package 'time')"
fi

echo "--threads 2 vs --threads 1, one file: $(ms "$two_threads_ns") vs $(ms "$one_thread_ns")  speed-up $(ratio "$one_thread_ns" "$two_threads_ns")  (target >= 1.6)"
echo "--jobs 2 vs --jobs 1, eight files:    $(ms "$two_jobs_ns") vs $(ms "$one_job_ns")  throughput $(ratio "$one_job_ns" "$two_jobs_ns")  (target >= 1.8; --threads 1, median of 3)"
echo "live preview (engine part) vs full run, same positions, 2 threads:"
echo "  $("${pin[@]}" "$bin/quellmark-preview-timing" "$photo" 2)  (target <= 5 %)"
