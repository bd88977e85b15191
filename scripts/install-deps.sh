#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those
# missing. Safe to run again; does nothing when all is there.
set -euo pipefail

packages=(
  cmake ninja-build g++ libgtest-dev googletest
  clang libclang-rt-14-dev
  g++-mingw-w64-i686 binutils-mingw-w64-i686
  wine wine32:i386 wine64 xvfb xauth x11-utils
  # The end-to-end drops: an X11 client that drags files onto the program.
  libx11-dev
  fonts-arphic-uming fonts-wqy-zenhei
  # SimSun's stand-in at 144 DPI: its cell grows as SimSun's does (12 -> 18 px).
  fonts-arphic-gbsn00lp
  srecord imagemagick zip time strace
  # The fault matrix's ext4 disks.
  e2fsprogs
  # The benchmarks: the CRCs' speed (Google Benchmark), the image steps' checks.
  libbenchmark-dev python3
  # Icarus Verilog: a $readmemh that reads the images back in the tests.
  iverilog
  # The package of wexal-convert and its checks: lintian, the man page, completion.
  lintian dpkg-dev man-db groff-base bash-completion file
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
  [ "$status" = installed ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: these packages are missing: ${missing[*]}" >&2
  echo "install-deps: run as root (or with sudo) to install them" >&2
  exit 1
fi

echo "install-deps: installing ${missing[*]}"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi
apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
