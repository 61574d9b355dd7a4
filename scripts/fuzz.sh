#!/usr/bin/env bash
# Builds the readers' libFuzzer targets (clang, ASan + UBSan), makes the seed
# corpus and runs each target for FUZZ_SECONDS (default 30). Any crash, leak
# or sanitizer report fails the script; the input that caused it is kept in
# build/fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-30}"
jobs="${FUZZ_BUILD_JOBS:-$(nproc)}"

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" --target make_seed_corpus fuzz_read_bmp fuzz_read_jpeg fuzz_read_png

bin=build/fuzz/bin
work=build/fuzz/corpus
rm -rf "$work"
"$bin/make_seed_corpus" "$work/seed"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_may_return_null=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
for reader in bmp jpeg png; do
  mkdir -p "$work/$reader" "build/fuzz/artifacts/$reader"
  echo "== fuzz_read_$reader for ${seconds}s"
  # New inputs go to the first folder; the codec libraries' warnings on
  # stderr are dropped (close_fd_mask=2), sanitizer reports still appear.
  "$bin/fuzz_read_$reader" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 \
    -close_fd_mask=2 -print_final_stats=1 \
    -artifact_prefix="build/fuzz/artifacts/$reader/" "$work/$reader" "$work/seed/$reader"
done
echo "fuzzing finished without findings"
