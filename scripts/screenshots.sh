#!/usr/bin/env bash
# Called by `make screenshots` after `make win32`: pictures of Wexal.exe under
# Wine for the README, saved as docs/main.png (the dialog at start),
# docs/methods.png (the method list dropped down), docs/about.png (the About
# box) and docs/done.png (the completion message after a conversion), at
# 96 DPI; and docs/main-144.png, the dialog at start at 144 DPI (150%), from
# a Wine prefix whose LogPixels is 144 and whose stand-in for 宋体 scales as
# SimSun does. The program runs inside a Wine desktop window on an Xvfb of its
# own, so that window frames and captions are drawn; wexal-shoot starts it,
# opens what is to be shown and saves the screen area of the dialog.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/win32"
exe="$build/Wexal.exe"
shoot="$build/wexal-shoot.exe"
for file in "$exe" "$shoot"; do
  [ -f "$file" ] || { echo "screenshots: $file is missing; run 'make win32'" >&2; exit 1; }
done

work="$build/screenshots"
rm -rf "$work"
mkdir -p "$work/96" "$work/144" "$root/docs"

source "$root/scripts/xvfb.sh"
prefixes=()
cleanup() {
  local prefix
  for prefix in "${prefixes[@]}"; do
    WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
  done
  stop_private_xvfb
}
trap cleanup EXIT
trap 'exit 130' INT TERM

start_private_xvfb "$work" 1024x768x24 || exit 1

windows_path() {
  local path
  path=$(realpath -m "$1")
  printf 'Z:%s' "${path//\//\\}"
}

# shoot PREFIX OUT_DIR: the pictures into OUT_DIR, run in the Wine prefix
# PREFIX (made with the caller's WEXAL_WINE_DPI and WEXAL_WINE_SONG_FONT).
shoot() {
  local prefix=$1 out=$2
  prefixes+=("$prefix")
  (
    export WEXAL_WINEPREFIX="$prefix"
    source "$root/scripts/wine-env.sh"
    wexal_wine_prefix
    # The desktop process ends when the last program in it has ended.
    timeout -k 5 60 wine explorer /desktop=wexal,800x600 "$shoot" "$(windows_path "$exe")" \
      "$(windows_path "$out")"
  )
}

shoot "${WEXAL_WINEPREFIX:-$build/screenshot-prefix}" "$work/96"
WEXAL_WINE_DPI=144 WEXAL_WINE_SONG_FONT="AR PL SungtiL GB" shoot "$build/screenshot-prefix-144" "$work/144"

# save DIR NAME PNG: DIR/NAME.bmp as docs/PNG.
save() {
  [ -f "$1/$2.bmp" ] || { echo "screenshots: $1/$2.bmp was not made" >&2; exit 1; }
  convert "$1/$2.bmp" -strip "$root/docs/$3.png"
  echo "screenshots: docs/$3.png"
}
for name in main methods about done; do
  save "$work/96" "$name" "$name"
done
save "$work/144" main main-144
