#!/usr/bin/env bash
# Builds the libFuzzer targets (the readers, the statistics read, the CLI's
# path; clang, ASan + UBSan), makes the seed corpus and runs each target for
# FUZZ_SECONDS (default 30). Any crash, leak
# or sanitizer report fails the script; the input that caused it is kept in
# build/fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-30}"
jobs="${FUZZ_BUILD_JOBS:-$(nproc)}"

targets="fuzz_read_bmp fuzz_read_jpeg fuzz_read_png fuzz_read_metrics fuzz_cli_path"

# The codec libraries carry coverage too when their sources can be had: Debian's source
# packages of libjpeg-turbo and libpng, fetched with apt through a source list of our own
# (the machine's apt setup is left alone) and unpacked under build/fuzz/codec-sources.
# QUELLMARK_FUZZ_CODECS=system, or no network, fuzzes against the installed libraries.
codecs=""
if [ "${QUELLMARK_FUZZ_CODECS:-source}" != system ]; then
  src=build/fuzz/codec-sources
  if ls -d "$src"/libjpeg-turbo-* "$src"/libpng-* >/dev/null 2>&1; then
    codecs="$(pwd)/$src"
  else
    apt_dir="$(pwd)/build/fuzz/apt"
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/sources.list.d" "$src"
    # The source entries are the machine's own package sources, read as source lists:
    # one-line entries "deb ..." become "deb-src ...", and deb822 files change their Types.
    : >"$apt_dir/sources.list"
    for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      [ -f "$list" ] && sed -n 's/^deb[[:space:]]\+/deb-src /p' "$list" >>"$apt_dir/sources.list"
    done
    for sources in /etc/apt/sources.list.d/*.sources; do
      [ -f "$sources" ] && sed 's/^Types:.*/Types: deb-src/' "$sources" >"$apt_dir/sources.list.d/${sources##*/}"
    done
    apt_opts=(-q -o Dir::Etc::SourceList="$apt_dir/sources.list"
      -o Dir::Etc::SourceParts="$apt_dir/sources.list.d" -o Dir::State::Lists="$apt_dir/lists")
    # A source without source packages only warns here; what counts is whether the two
    # packages below can be had.
    apt-get "${apt_opts[@]}" update >/dev/null 2>&1 || true
    # Only the upstream archives are used, so a Debian revision whose own files a source
    # does not serve (a security update's, say) does not matter.
    (cd "$src" && apt-get "${apt_opts[@]}" source --download-only libjpeg-turbo libpng1.6 >/dev/null 2>&1) || true
    if ls "$src"/libjpeg-turbo_*.orig.tar.* "$src"/libpng1.6_*.orig.tar.* >/dev/null 2>&1; then
      for archive in "$src"/libjpeg-turbo_*.orig.tar.* "$src"/libpng1.6_*.orig.tar.*; do
        tar -xf "$archive" -C "$src"
      done
      codecs="$(pwd)/$src"
    else
      echo "fuzz: Debian's codec sources could not be fetched; the installed libraries carry no coverage"
    fi
  fi
fi
cmake --preset fuzz -DQUELLMARK_FUZZ_CODEC_SOURCES="$codecs" >/dev/null
# shellcheck disable=SC2086
cmake --build --preset fuzz -j "$jobs" --target make_seed_corpus $targets

bin=build/fuzz/bin
work=build/fuzz/corpus
rm -rf "$work"
"$bin/make_seed_corpus" "$work/seed"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_may_return_null=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
for target in $targets; do
  case $target in
    fuzz_read_bmp) seeds=bmp ;;
    fuzz_read_png) seeds=png ;;
    *) seeds=jpeg ;;
  esac
  kept=()
  [ -d "fuzz/regressions/$target" ] && kept=("fuzz/regressions/$target")
  mkdir -p "$work/$target" "build/fuzz/artifacts/$target"
  echo "== $target for ${seconds}s"
  # New inputs go to the first folder; the codec libraries' warnings on
  # stderr are dropped (close_fd_mask=2), sanitizer reports still appear.
  # A crash file found here belongs in fuzz/regressions/TARGET/, where the
  # test suite replays it.
  "$bin/$target" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 \
    -close_fd_mask=2 -print_final_stats=1 \
    -artifact_prefix="build/fuzz/artifacts/$target/" "$work/$target" "$work/seed/$seeds" "${kept[@]}"
done
echo "fuzzing finished without findings"
