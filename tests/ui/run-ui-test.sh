#!/usr/bin/env bash
# run-ui-test.sh PROGRAM: runs the in-process UI test under Wine, on the
# current X display if it can be reached, else on a private Xvfb of its own
# (scripts/xvfb.sh), stopped on the way out.
set -euo pipefail
program=${1:?usage: run-ui-test.sh PROGRAM}
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
if [ -n "${DISPLAY:-}" ] && timeout 10 xdpyinfo >/dev/null 2>&1; then
  exec bash "$root/scripts/wine-run.sh" "$program"
fi

work=$(mktemp -d)
source "$root/scripts/xvfb.sh"
cleanup() {
  stop_private_xvfb
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

start_private_xvfb "$work" 1024x768x24 || exit 1
bash "$root/scripts/wine-run.sh" "$program"
