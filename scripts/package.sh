#!/usr/bin/env bash
# Builds the two Debian packages (quellmark-cli, and quellmark unless the build has no
# desktop program) with CPack from the release preset, and checks both with lintian,
# failing on any error or warning, and on a Qt dependency of quellmark-cli.
# QUELLMARK_PACKAGE_BUILD=DIR uses an existing build (its packages go to DIR/packages).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${QUELLMARK_PACKAGE_BUILD:-build/release}"
if [ -z "${QUELLMARK_PACKAGE_BUILD:-}" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release -j "${JOBS:-4}"
fi
out="$build/packages"
rm -rf "$out"
mkdir -p "$out"
(cd "$build" && cpack -B "$PWD/packages" >/dev/null)
rm -rf "$out/_CPack_Packages"
status=0
# lintian leaves its caches (mldbm-elf-*) in the temporary directory: give it one of its own.
lintian_tmp="$(mktemp -d "${TMPDIR:-/tmp}/quellmark-lintian.XXXXXX")"
trap 'rm -rf "$lintian_tmp"' EXIT
if dpkg-deb -f "$out"/quellmark-cli_*.deb Depends | grep -qi qt; then
  echo "package.sh: quellmark-cli depends on Qt" >&2
  status=1
fi
for deb in "$out"/*.deb; do
  echo "== $(basename "$deb")"
  dpkg-deb -f "$deb" Package Version Depends
  # lintian refuses to run as root without this; it only reads the package.
  TMPDIR="$lintian_tmp" lintian --allow-root --fail-on error,warning --display-info "$deb" ||
    status=1
done
exit $status
