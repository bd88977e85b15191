#!/usr/bin/env bash
# make-icon.sh OUTPUT.ico: draws Wexal's icon, a chip whose two bytes trade
# places (an arrow each way), at 16 x 16 and 32 x 32, and the 32 x 32 picture
# scaled to 48 x 48 for the icon size at 144 DPI, with ImageMagick.
# The same ImageMagick gives the same file every time.
set -euo pipefail
out=${1:?usage: make-icon.sh OUTPUT.ico}

body='#1f3a68'    # chip
pins='#b8c0cc'
upper='#ffffff'   # arrow to the right
lower='#ffb627'   # arrow to the left

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The 32 x 32 picture at size x size: pins on both sides, body, two arrows.
draw_large() {
  local size=$1 output=$2
  local scale
  scale=$(awk -v s="$size" 'BEGIN { print s / 32 }')
  convert -size "${size}x${size}" xc:none -affine "$scale,0,0,$scale,0,0" \
  -fill "$pins" \
  -draw 'rectangle 2,6 6,8'    -draw 'rectangle 2,12 6,14' \
  -draw 'rectangle 2,18 6,20'  -draw 'rectangle 2,24 6,26' \
  -draw 'rectangle 25,6 29,8'  -draw 'rectangle 25,12 29,14' \
  -draw 'rectangle 25,18 29,20' -draw 'rectangle 25,24 29,26' \
  -fill "$body" -draw 'roundrectangle 6,2 25,30 3,3' \
  -fill "$upper" -draw 'rectangle 9,10 18,12' -draw 'polygon 18,7 23,11 18,15' \
  -fill "$lower" -draw 'rectangle 13,20 22,22' -draw 'polygon 13,17 8,21 13,25' \
  -define png:exclude-chunks=date,time "$output"
}
draw_large 32 "$tmp/32.png"
draw_large 48 "$tmp/48.png"

# 16 x 16: the same picture, simplified.
convert -size 16x16 xc:none +antialias \
  -fill "$pins" \
  -draw 'rectangle 0,3 2,4'   -draw 'rectangle 0,7 2,8'   -draw 'rectangle 0,11 2,12' \
  -draw 'rectangle 13,3 15,4' -draw 'rectangle 13,7 15,8' -draw 'rectangle 13,11 15,12' \
  -fill "$body" -draw 'rectangle 3,1 12,14' \
  -fill "$upper" -draw 'rectangle 4,5 8,5' -draw 'polygon 8,3 11,5 8,7' \
  -fill "$lower" -draw 'rectangle 7,10 11,10' -draw 'polygon 7,8 4,10 7,12' \
  -define png:exclude-chunks=date,time "$tmp/16.png"

convert "$tmp/16.png" "$tmp/32.png" "$tmp/48.png" "$out"
