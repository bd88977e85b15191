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
drop_helper_pid=
source "$root/scripts/xvfb.sh"
cleanup() {
  if [ -n "$drop_helper_pid" ]; then
    kill "$drop_helper_pid" 2>/dev/null || true
    wait "$drop_helper_pid" 2>/dev/null || true
  fi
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

# The Drop group: the X11 drop helper, built here, performs each drop the
# driver asks for (DIR/drop-N.request: "x y", then one Linux path a line),
# and answers with its exit status in DIR/drop-N.done.
serve_drops() {
  local dir=$1 request x y status
  local -a paths
  while :; do
    for request in "$dir"/*.request; do
      [ -e "$request" ] || continue
      { read -r x y; mapfile -t paths; } <"$request"
      status=0
      "$work/xdnd-drop" "$x" "$y" "${paths[@]}" >>"$dir/xdnd-drop.log" 2>&1 || status=$?
      rm -f "$request"
      echo "$status" >"${request%.request}.done"
    done
    sleep 0.05
  done
}
if [ "$group" = Drop ]; then
  cc -std=c11 -O2 -Wall -Wextra -Wpedantic -Werror -o "$work/xdnd-drop" "$root/tests/e2e/xdnd-drop.c" -lX11
  mkdir -p "$work/xdnd"
  serve_drops "$work/xdnd" &
  drop_helper_pid=$!
  args+=(--xdnd "$(windows_path "$work/xdnd")")
fi

echo "run-e2e: $group cases on display $DISPLAY, Wine prefix $WINEPREFIX"
# Ends well before CTest's own limit, so that the clean-up above still runs.
status=0
timeout -k 10 540 wine "$driver" "${args[@]}" || status=$?
exit $status
