#!/usr/bin/env bash
# run-e2e.sh DRIVER WEXAL_EXE WORK_DIR GROUP [CASE]
#
# Runs one group of end-to-end cases (or the one CASE of it): the Win32 driver DRIVER acts as a user
# on WEXAL_EXE under Wine. Starts an Xvfb of its own on a free display, uses
# the Wine prefix $WEXAL_WINEPREFIX (created when missing), and for the Faults
# group mounts a 64 KiB tmpfs as a disk that fills up. Everything it starts is
# stopped by its id on the way out, the tmpfs unmounted and the prefix's
# wineserver ended.
set -euo pipefail

if [ $# -ne 4 ] && [ $# -ne 5 ]; then
  echo "usage: run-e2e.sh DRIVER WEXAL_EXE WORK_DIR GROUP [CASE]" >&2
  exit 2
fi
driver=$1
exe=$2
work=$3/work-$4
group=$4
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

[ -f "$exe" ] || { echo "run-e2e: $exe is missing" >&2; exit 1; }
source "$root/scripts/wine-env.sh"
wexal_wine_prefix

# A Windows path for a Linux one: Wine shows / as drive Z:.
windows_path() {
  local path
  path=$(realpath -m "$1")
  printf 'Z:%s' "${path//\//\\}"
}

tiny=
source "$root/scripts/xvfb.sh"
cleanup() {
  wineserver -k 2>/dev/null || true
  stop_private_xvfb
  if [ -n "$tiny" ] && mountpoint -q "$tiny"; then
    umount "$tiny"
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

rm -rf "$work"
mkdir -p "$work"

# Xvfb picks a free display itself and says its number once it is ready.
start_private_xvfb "$work" 3200x1200x24 || exit 1

args=(--exe "$(windows_path "$exe")" --work "$(windows_path "$work")" --group "$group")
[ $# -eq 5 ] && args+=(--case "$5")
if [ "$group" = Faults ]; then
  tiny="$work/tiny"
  mkdir -p "$tiny"
  mount -t tmpfs -o size=64k tmpfs "$tiny"
  args+=(--tiny "$(windows_path "$tiny")")
fi

echo "run-e2e: $group cases on display $DISPLAY, Wine prefix $WINEPREFIX"
# Ends well before CTest's own limit, so that the clean-up above still runs.
status=0
timeout -k 10 540 wine "$driver" "${args[@]}" || status=$?
exit $status
