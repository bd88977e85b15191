#!/usr/bin/env bash
# deb.sh BUILD_DIR OUT_DIR: builds the Debian package of wexal-convert,
# OUT_DIR/wexal-convert_<version>_<architecture>.deb, from the native build in
# BUILD_DIR (configured and built) with CPack, and checks it with lintian: an
# error or a warning fails. Called by `make deb` and by the package tests.
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: deb.sh BUILD_DIR OUT_DIR" >&2
  exit 2
fi
build=$1
out=$2
[ -f "$build/CPackConfig.cmake" ] || { echo "deb: $build is not a configured native build" >&2; exit 1; }

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
if ! cpack --config "$build/CPackConfig.cmake" -B "$stage" >"$stage/cpack.log" 2>&1; then
  cat "$stage/cpack.log" >&2
  exit 1
fi
debs=("$stage"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "deb: CPack made no single package" >&2; exit 1; }
mkdir -p "$out"
deb="$out/$(basename "${debs[0]}")"
mv -f "${debs[0]}" "$deb"

# Lintian says once that it runs as root; that is not about the package.
lintian --fail-on error,warning "$deb" 2> >(grep -v '^running with root privileges is not recommended!$' >&2)
echo "deb: $deb"
