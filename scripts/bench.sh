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
width=4000 height=3000
photo="$work/photo.jpg"
"$bin/quellmark-make-sample" "$photo" --size "${width}x${height}" --quality 30
for i in 1 2 3 4 5 6 7 8; do
  "$bin/quellmark-make-sample" "$work/batch$i.jpg" --size "${width}x${height}" --quality 30
done

# The median wall times (nanoseconds, one per line) of the given commands (names of shell
# functions), run in turn $runs times over: a change in the machine's load during the
# measurement then hits every command alike instead of the ones that happened to run then.
interleaved_medians() {
  local -a times
  local round k start end
  for ((round = 0; round < runs; round++)); do
    k=0
    for command in "$@"; do
      start=$(date +%s%N)
      "$command" >/dev/null
      end=$(date +%s%N)
      times[k * runs + round]=$((end - start))
      k=$((k + 1))
    done
  done
  for ((k = 0; k < $#; k++)); do
    printf '%s\n' "${times[@]:k * runs:runs}" | sort -n | sed -n "$(((runs + 1) / 2))p"
  done
}

ms() { echo "$(($1 / 1000000)) ms"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

cli=("${pin[@]}" "$bin/quellmark-cli" --quiet --force -f bmp)
cli_default=("${cli[@]}" -o "$work/out.bmp" "$photo")
cli_max=("${cli_default[@]}" --blotch 100 --artifacts 100 --contrast 100 --crispness 100)

run_djpeg() { "${pin[@]}" djpeg -bmp -outfile "$work/djpeg.bmp" "$photo"; }
run_default() { "${cli_default[@]}"; }
run_max() { "${cli_max[@]}"; }
run_one_thread() { "${cli_default[@]}" --threads 1; }
run_two_threads() { "${cli_default[@]}" --threads 2; }
runs=7
{
  read -r djpeg_ns
  read -r default_ns
  read -r max_ns
  read -r one_thread_ns
  read -r two_threads_ns
} < <(interleaved_medians run_djpeg run_default run_max run_one_thread run_two_threads)

mkdir -p "$work/batch"
batch=("${cli[@]}" --threads 1 -o "$work/batch" "$work"/batch?.jpg)
run_one_job() { "${batch[@]}" --jobs 1; }
run_two_jobs() { "${batch[@]}" --jobs 2; }
runs=3
{
  read -r one_job_ns
  read -r two_jobs_ns
} < <(interleaved_medians run_one_job run_two_jobs)

echo "picture: ${width} x ${height} JPEG, quality 30, 4:2:0, saved as BMP; median of 7 runs each, taken in turn"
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
