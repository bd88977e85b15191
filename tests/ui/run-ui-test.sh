#!/usr/bin/env bash
# run-ui-test.sh PROGRAM: runs the in-process UI test under Wine, on the
# current X display if it can be reached, else on a virtual one (xvfb-run).
set -euo pipefail
program=${1:?usage: run-ui-test.sh PROGRAM}
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
if [ -n "${DISPLAY:-}" ] && timeout 10 xdpyinfo >/dev/null 2>&1; then
  exec bash "$root/scripts/wine-run.sh" "$program"
fi
exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" bash "$root/scripts/wine-run.sh" "$program"
