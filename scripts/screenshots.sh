#!/usr/bin/env bash
# Called by `make screenshots` after `make win32`: pictures of Wexal.exe under
# Wine for the README, saved as docs/main.png (the dialog at start),
# docs/methods.png (the method list dropped down), docs/about.png (the About
# box) and docs/done.png (the completion message after a conversion). The
# program runs inside a Wine desktop window on an Xvfb of its own, so that
# window frames and captions are drawn; wexal-shoot starts it, opens what is
# to be shown and saves the screen area of the dialog.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/win32"
exe="$build/Wexal.exe"
shoot="$build/wexal-shoot.exe"
for file in "$exe" "$shoot"; do
  [ -f "$file" ] || { echo "screenshots: $file is missing; run 'make win32'" >&2; exit 1; }
done

export WEXAL_WINEPREFIX="${WEXAL_WINEPREFIX:-$build/screenshot-prefix}"
source "$root/scripts/wine-env.sh"
wexal_wine_prefix

work="$build/screenshots"
rm -rf "$work"
mkdir -p "$work" "$root/docs"

source "$root/scripts/xvfb.sh"
cleanup() {
  wineserver -k 2>/dev/null || true
  stop_private_xvfb
}
trap cleanup EXIT
trap 'exit 130' INT TERM

start_private_xvfb "$work" 800x600x24 || exit 1

windows_path() {
  local path
  path=$(realpath -m "$1")
  printf 'Z:%s' "${path//\//\\}"
}

# The desktop process ends when the last program in it has ended.
timeout -k 5 60 wine explorer /desktop=wexal,640x480 "$shoot" "$(windows_path "$exe")" \
  "$(windows_path "$work")"

for name in main methods about done; do
  [ -f "$work/$name.bmp" ] || { echo "screenshots: $name.bmp was not made" >&2; exit 1; }
  convert "$work/$name.bmp" -strip "$root/docs/$name.png"
  echo "screenshots: docs/$name.png"
done
