#!/usr/bin/env bash
# Golden cases of the image steps: every CRC over the nine bytes "123456789"
# (the catalogue's check values; on x86 crc32c takes the crc32 instruction,
# the others the tables), a range, a fill range and the byte lanes of a
# section that starts off a lane boundary. Run for the native build and,
# under Wine, for the 32-bit Windows build, whose crc32 instruction path and
# tables are 32-bit code.
#
#   step_goldens.sh WEXAL_CONVERT [RUNNER...]
#
# Exit status 0 when every case passed, 1 otherwise.
set -uo pipefail

# shellcheck source=goldens-start.sh
source "$(dirname "$0")/goldens-start.sh"

# "123456789" from address 0; five bytes from the odd address 0x101.
printf '%s\r\n' :090000003132333435363738391A :00000001FF >nine.hex
printf '%s\r\n' :05010100A1A2A3A4A5CA :00000001FF >odd.hex

# crc NAME CHECK BYTES: the bin image of nine.hex with the CRC at 9 holds the
# nine bytes then BYTES (od -An -tx1), and the line on standard error names
# CHECK.
crc() {
  local name=$1 check=$2 bytes=$3
  "${runner[@]}" "$convert" --format bin --width 8 --crc "$name" --crc-at 9 -o - nine.hex >out 2>err
  local status=$?
  local got expected
  got=$(od -An -tx1 -v out | tr -s ' \n' ' ')
  expected=" 31 32 33 34 35 36 37 38 39 $bytes "
  local line="nine.hex: $name $check over 0x00000000..0x00000008 stored at 0x00000009"
  if [ "$status" -ne 0 ] || [ "$got" != "$expected" ] || [ "$(tr -d '\r' <err)" != "$line" ]; then
    fail "--crc $name: exit $status, bytes$got, $(cat err)"
  else
    echo "ok: --crc $name"
  fi
}

crc crc32 0xCBF43926 "26 39 f4 cb"
crc crc32c 0xE3069283 "83 92 06 e3"
crc crc32-mpeg2 0x0376E6E7 "e7 e6 76 03"
crc crc16-ccitt 0x29B1 "b1 29"
crc crc16-xmodem 0x31C3 "c3 31"
crc crc16-modbus 0x4B37 "37 4b"
crc crc16-arc 0xBB3D "3d bb"
crc crc16-kermit 0x2189 "89 21"

# bytes EXPECTED FILE ARGS...: the bin image (od -An -tx1) of FILE.
bytes() {
  local expected=" $1 " file=$2
  shift 2
  "${runner[@]}" "$convert" --format bin --width 8 "$@" -o - "$file" >out 2>err
  local status=$?
  local got
  got=$(od -An -tx1 -v out | tr -s ' \n' ' ')
  if [ "$status" -ne 0 ] || [ "$got" != "$expected" ]; then
    fail "$*: exit $status, bytes$got, $(cat err)"
  else
    echo "ok: $*"
  fi
}

bytes "33 34 35" nine.hex --range 2:5 --offset 2
bytes "31 32 33 34 35 36 37 38 39 ee ee ee" nine.hex --fill 0xEE --fill-range 4:12

# lanes FILE ARGS... <<EOF: the lanes OUT_0.bin ... as od -An -tx1 shows
# them, one a line.
lanes() {
  local file=$1
  shift
  cat >expected
  rm -f lane_*.bin
  "${runner[@]}" "$convert" --format bin --width 8 "$@" -o lane.bin "$file" >out 2>err
  local status=$?
  : >got
  for lane in lane_*.bin; do od -An -tx1 -v "$lane" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//' >>got; echo >>got; done
  if [ "$status" -ne 0 ] || ! cmp -s got expected; then
    fail "$*: exit $status, $(cat err) $(diff expected got | head -n 6)"
  else
    echo "ok: $*"
  fi
}

# The section starts at an odd address: its first byte is the odd lane's;
# each lane is written from lane address 0.
lanes odd.hex --offset 0x100 --lanes 2 <<'LANES'
00 a2 a4
a1 a3 a5
LANES
lanes odd.hex --offset 0x100 --lanes 2 --lane-bytes 2 <<'LANES'
00 a1 a4 a5
a2 a3
LANES
lanes odd.hex --offset 0x100 --lanes 4 <<'LANES'
00 a4
a1 a5
a2
a3
LANES

[ "$failures" -eq 0 ] || { echo "$failures failed"; exit 1; }
