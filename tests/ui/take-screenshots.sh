#!/usr/bin/env bash
# take-screenshots.sh PROGRAM OUTDIR: runs the in-process UI test inside a
# Wine desktop window (which draws window frames and captions) on a virtual
# display of its own, and saves a PNG of the screen at each pause the test
# announces: OUTDIR/main.png, about.png, no-method.png, one-file-file-dialog.png,
# one-file-message.png, file-error-file-dialog.png, file-error-message.png.
set -euo pipefail
program=${1:?usage: take-screenshots.sh PROGRAM OUTDIR}
out=${2:?usage: take-screenshots.sh PROGRAM OUTDIR}
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$root/scripts/wine-env.sh"
wexal_wine_prefix

mkdir -p "$out"
out="$(cd "$out" && pwd)"
marks="$(mktemp -d)"
source "$root/scripts/xvfb.sh"
trap 'rm -rf "$marks"; stop_private_xvfb' EXIT

start_private_xvfb "$marks" 800x600x24 || exit 1

export WEXAL_UI_TEST_SHOTS="$(winepath -w "$marks")"
wine explorer /desktop=wexal,800x600 "$program" &
runner=$!

# Each pause: NAME.ready appears; take the picture; answer with NAME.go.
while kill -0 "$runner" 2>/dev/null; do
  for ready in "$marks"/*.ready; do
    [ -e "$ready" ] || continue
    name=$(basename "$ready" .ready)
    import -window root "$out/$name.png"
    echo "take-screenshots: $out/$name.png"
    rm -f "$ready"
    : >"$marks/$name.go"
  done
  sleep 0.1
done
wait "$runner"
