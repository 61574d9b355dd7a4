#!/usr/bin/env bash
# Times quellmark-cli on a 12-megapixel JPEG that it makes itself, against libjpeg-turbo's
# djpeg decoding the same file in the same run (these machines are shared, so only ratios
# measured side by side mean something). The repair runs are pinned to two processors, as
# on the two-core machine the figures are meant for; BENCH_CPUS picks them (default: the
# first two this process may run on).
#
# Figures: the repair at the default positions and with all sliders at 100 against djpeg,
# the peak memory per pixel, --threads 2 against --threads 1 on one file, --jobs 2 against
# --jobs 1 on eight files, and the engine's part of a live preview against a full run. The
# repair is the desktop's default positions without the faithful step (--no-faithful).
# Then the same repair, the median filter and a resize on a real photo
# (data/photos/dandelions_q30.jpg, see PROVENANCE.md there), the fastest of several runs
# taken in turn, the parts of opening it (decode, statistics, conversion) and the open, the
# repair of that photo with --threads 8 on eight processors against
# --threads 1 on one (BENCH_WIDE_CPUS picks the eight, default: the first eight this process
# may run on; skipped with fewer), and the picture tools alone on one, two and eight threads.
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

# The first $1 processors of a taskset list such as 0-3,8,10-11 (fewer when it has fewer).
first_cpus() {
  python3 -c '
import sys
cpus = []
for part in sys.argv[2].split(","):
    lo, _, hi = part.partition("-")
    cpus += range(int(lo), int(hi or lo) + 1)
print(",".join(map(str, cpus[:int(sys.argv[1])])))' "$1" "$2"
}
allowed=$(taskset -pc $$ | sed 's/.*: //')
if [ -z "${BENCH_CPUS:-}" ]; then
  BENCH_CPUS=$(first_cpus 2 "$allowed")
fi
# The eight processors of the thread-scaling figure; none when fewer may be used.
if [ -z "${BENCH_WIDE_CPUS:-}" ]; then
  BENCH_WIDE_CPUS=$(first_cpus 8 "$allowed")
  if [ "$(echo "$BENCH_WIDE_CPUS" | tr ',' '\n' | wc -l)" -lt 8 ]; then
    BENCH_WIDE_CPUS=
  fi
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

# The wall times (nanoseconds, one per line) of the given commands (names of shell
# functions), run in turn $runs times over: a change in the machine's load during the
# measurement then hits every command alike instead of the ones that happened to run then.
# The first argument picks which of each command's runs is printed: median or fastest.
interleaved() {
  local pick=$1
  shift
  local -a times
  local round k start end line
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
  line=1
  [ "$pick" = median ] && line=$(((runs + 1) / 2))
  for ((k = 0; k < $#; k++)); do
    printf '%s\n' "${times[@]:k * runs:runs}" | sort -n | sed -n "${line}p"
  done
}
interleaved_medians() { interleaved median "$@"; }
interleaved_fastest() { interleaved fastest "$@"; }

ms() { echo "$(($1 / 1000000)) ms"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# The repair the speed targets are about: the desktop's default positions, without the
# faithful step that the command line adds by default (timed on its own further down).
cli=("${pin[@]}" "$bin/quellmark-cli" --quiet --force -f bmp --no-faithful
  --blotch 20 --artifacts 20 --contrast 0 --crispness 4)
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

# --- The real photo -------------------------------------------------------------------
real=data/photos/dandelions_q30.jpg

real_cli=("${cli[@]}" -o "$work/real.bmp" "$real")
run_real_djpeg() { "${pin[@]}" djpeg -bmp -outfile "$work/real_djpeg.bmp" "$real"; }
run_real_default() { "${real_cli[@]}"; }
run_real_max() { "${real_cli[@]}" --blotch 100 --artifacts 100 --contrast 100 --crispness 100; }
run_real_median3() { "${real_cli[@]}" --median 3; }
run_real_median10() { "${real_cli[@]}" --median 10; }
run_real_resize() { "${real_cli[@]}" --resize 3658x2733; }
# The command line's own default: the suggested positions and the faithful step.
run_real_cli_default() { "${pin[@]}" "$bin/quellmark-cli" --quiet --force -f bmp -o "$work/real.bmp" "$real"; }
runs=7
{
  read -r real_djpeg_ns
  read -r real_default_ns
  read -r real_max_ns
  read -r real_median3_ns
  read -r real_median10_ns
  read -r real_resize_ns
  read -r real_cli_default_ns
} < <(interleaved_fastest run_real_djpeg run_real_default run_real_max run_real_median3 \
  run_real_median10 run_real_resize run_real_cli_default)

echo
echo "real photo: $real (4000 x 2988, quality 30), saved as BMP; fastest of $runs runs each, taken in turn, pinned to $BENCH_CPUS"
echo "djpeg -bmp:                          $(ms "$real_djpeg_ns")"
echo "quellmark-cli, default (20,20,0,4):  $(ms "$real_default_ns")  ratio to djpeg $(ratio "$real_default_ns" "$real_djpeg_ns")  (target <= 2)"
echo "quellmark-cli, all sliders 100:      $(ms "$real_max_ns")  ratio to djpeg $(ratio "$real_max_ns" "$real_djpeg_ns")  (target <= 4)"
echo "quellmark-cli --median 3:            $(ms "$real_median3_ns")  ratio to djpeg $(ratio "$real_median3_ns" "$real_djpeg_ns")  (target <= 6, repair included)"
echo "quellmark-cli --median 10:           $(ms "$real_median10_ns")  ratio to djpeg $(ratio "$real_median10_ns" "$real_djpeg_ns")  (target <= 12, repair included)"
echo "quellmark-cli --resize 3658x2733:    $(ms "$real_resize_ns")  ratio to djpeg $(ratio "$real_resize_ns" "$real_djpeg_ns")  (bicubic to 10 MP, repair included)"
echo "quellmark-cli, its own default:      $(ms "$real_cli_default_ns")  ratio to djpeg $(ratio "$real_cli_default_ns" "$real_djpeg_ns")  (suggested positions, faithful step)"
if [ -x /usr/bin/time ]; then
  for extra in "" "--median 10"; do
    # shellcheck disable=SC2086
    kib=$( { /usr/bin/time -f %M "${real_cli[@]}" $extra >/dev/null; } 2>&1 | tail -n 1)
    label="peak memory${extra:+, $extra}:"
    echo "$(printf '%-37s' "$label")$((kib * 1024)) bytes = $(ratio $((kib * 1024)) $((4000 * 2988))) bytes per pixel  (target <= 11 without the faithful step; the median adds <= 3)"
  done
fi

# The parts of opening the photo, each alone (median of 7 inside the tool), and the open
# itself, which converts the lines while they decode and reads the statistics beside them.
echo "opening the real photo, pinned to $BENCH_CPUS, 2 threads (ms, median of 7):"
echo "  $("${pin[@]}" "$bin/quellmark-load-timing" "$real" 2 | tr '\n' ' ')"

# One picture on eight threads and eight processors against one thread on one processor:
# what the serial parts (process start, the decode, the file's writing) leave of eight-fold.
if [ -n "$BENCH_WIDE_CPUS" ]; then
  one_cpu=$(first_cpus 1 "$BENCH_WIDE_CPUS")
  scale_cli=("$bin/quellmark-cli" --quiet --force -f bmp --no-faithful
    --blotch 20 --artifacts 20 --contrast 0 --crispness 4 -o "$work/scale.bmp" "$real")
  all_100=(--blotch 100 --artifacts 100 --contrast 100 --crispness 100)
  run_scale_one() { taskset -c "$one_cpu" "${scale_cli[@]}" --threads 1; }
  run_scale_eight() { taskset -c "$BENCH_WIDE_CPUS" "${scale_cli[@]}" --threads 8; }
  run_scale_one_max() { taskset -c "$one_cpu" "${scale_cli[@]}" "${all_100[@]}" --threads 1; }
  run_scale_eight_max() { taskset -c "$BENCH_WIDE_CPUS" "${scale_cli[@]}" "${all_100[@]}" --threads 8; }
  runs=5
  {
    read -r scale_one_ns
    read -r scale_eight_ns
    read -r scale_one_max_ns
    read -r scale_eight_max_ns
  } < <(interleaved_fastest run_scale_one run_scale_eight run_scale_one_max run_scale_eight_max)
  echo "thread scaling (fastest of $runs, taken in turn): --threads 8 on processors $BENCH_WIDE_CPUS against --threads 1 on processor $one_cpu"
  echo "  default (20,20,0,4):               $(ms "$scale_eight_ns") vs $(ms "$scale_one_ns")  speed-up $(ratio "$scale_one_ns" "$scale_eight_ns")  (target >= 5)"
  echo "  all sliders 100:                   $(ms "$scale_eight_max_ns") vs $(ms "$scale_one_max_ns")  speed-up $(ratio "$scale_one_max_ns" "$scale_eight_max_ns")  (target >= 5)"
  # The same for the engine's own part in one process (the stages and the render of a
  # loaded picture), without the process, the decode and the file around it.
  engine_ms() { # engine_ms CPUS THREADS default|max: ProcessAll + RenderAll, fastest of 5
    taskset -c "$1" "$bin/quellmark-stage-timing" "$real" "$2" "$3" 5 |
      awk '{ for (i = 1; i < NF; ++i) { if ($i == "ProcessAll") p = $(i + 1); if ($i == "RenderAll") r = $(i + 1) } }
           END { printf "%.1f", p + r }'
  }
  for positions in default max; do
    one_ms=$(engine_ms "$one_cpu" 1 "$positions")
    eight_ms=$(engine_ms "$BENCH_WIDE_CPUS" 8 "$positions")
    echo "  engine alone, $positions positions:    $eight_ms ms vs $one_ms ms  speed-up $(awk -v a="$one_ms" -v b="$eight_ms" 'BEGIN { printf "%.2f", a / b }')"
  done
else
  echo "thread scaling: fewer than eight processors may be used, not measured"
fi

# The tools alone, with the djpeg figure above as the yardstick: one and two threads on the
# two pinned processors, and eight threads on eight processors when there are eight.
echo "picture tools alone (fastest of 5): median square radius 3 and 10, bicubic to 10 MP"
for setting in "1 pinned" "2 pinned" "8 free"; do
  # shellcheck disable=SC2086
  set -- $setting
  if [ "$2" = pinned ]; then
    out=$("${pin[@]}" "$bin/quellmark-tool-timing" "$real" "$1")
  elif [ "$(nproc)" -ge 8 ]; then
    out=$("$bin/quellmark-tool-timing" "$real" "$1")
  else
    continue
  fi
  echo "  $1 thread(s), ${2/free/unpinned}: $(echo "$out" | awk -v d="$real_djpeg_ns" '{ printf "%s %s ms (%.2f x djpeg)  ", $1, $2, $2 * 1e6 / d }')"
done
echo "  (target: bicubic at most 1 x djpeg on two processors)"

# --- PNG output ------------------------------------------------------------------------
# The PNG writer against the BMP output of the same repair, on the two pinned processors,
# and its file against what libpng makes of the same pixels at zlib's level 9.
run_real_bmp() { "${pin[@]}" "$bin/quellmark-cli" --quiet --force -f bmp -o "$work/real.bmp" "$real"; }
run_real_png() { "${pin[@]}" "$bin/quellmark-cli" --quiet --force -f png -o "$work/real.png" "$real"; }
run_real_png9() {
  "${pin[@]}" "$bin/quellmark-cli" --quiet --force -f png --png-compression 9 -o "$work/real9.png" "$real"
}
runs=5
{
  read -r real_bmp_ns
  read -r real_png_ns
} < <(interleaved_fastest run_real_bmp run_real_png)
runs=1
read -r real_png9_ns < <(interleaved_fastest run_real_png9)
png_bytes=$(stat -c %s "$work/real.png")
png9_bytes=$(stat -c %s "$work/real9.png")
reference_bytes=$("$bin/quellmark-png-reference" "$work/real.png")
echo
echo "PNG output of the real photo (fastest of 5, pinned to $BENCH_CPUS):"
echo "quellmark-cli -f png (default 7):    $(ms "$real_png_ns")  ratio to -f bmp ($(ms "$real_bmp_ns")) $(ratio "$real_png_ns" "$real_bmp_ns")  (target <= 3)"
echo "  size $png_bytes bytes, against libpng level 9 of the same pixels $reference_bytes: $(ratio "$png_bytes" "$reference_bytes")  (target <= 1.02)"
echo "--png-compression 9 (one run):       $(ms "$real_png9_ns")  size $png9_bytes bytes: $(ratio "$png9_bytes" "$reference_bytes") of libpng level 9  (target <= 1)"
