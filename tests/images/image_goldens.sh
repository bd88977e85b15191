#!/usr/bin/env bash
# Golden cases of wexal-convert --format: one fixture, each command, and the
# exact output it must write, in here-documents (the text formats with CR LF
# line ends, the binary as od -tx1 shows it). Run for the native build and,
# under Wine, for the Windows build.
#
#   image_goldens.sh WEXAL_CONVERT [RUNNER...]
#
# RUNNER: what runs the program (bash scripts/wine-run.sh for wexal-convert.exe).
# Exit status 0 when every case passed, 1 otherwise.
set -uo pipefail

# shellcheck source=goldens-start.sh
source "$(dirname "$0")/goldens-start.sh"

# Two segments (none, then 02 with segment 0002, base 0x20), an odd first
# byte (0x01), gaps (0x06 to 0x09, 0x0C to 0x1F), a partial last word (0x22).
printf '%s\r\n' :050001001122334455FB :02000A00667717 :020000020002FA :030000008899AA32 :00000001FF >fixture.hex

# run ARGS...: wexal-convert ARGS..., its standard output in out, standard
# error in err, exit status in status.
run() {
  "${runner[@]}" "$convert" "$@" >out 2>err
  status=$?
}

# golden ARGS... <<EOF: writes the image of fixture.hex to standard output;
# it must be the here-document, every line ended by CR LF.
golden() {
  sed 's/$/\r/' >expected
  run "$@" -o - fixture.hex
  if [ "$status" -ne 0 ] || [ -s err ]; then
    fail "$*: exit $status, $(cat err)"
  elif ! cmp -s out expected; then
    fail "$*: $(diff <(od -c expected) <(od -c out) | head -n 6)"
  else
    echo "ok: $*"
  fi
}

# golden_bytes ARGS... <<EOF: as golden, the output compared as od -An -tx1 shows it.
golden_bytes() {
  cat >expected
  run "$@" -o - fixture.hex
  od -An -tx1 -v out >out.hex
  if [ "$status" -ne 0 ] || ! cmp -s out.hex expected; then
    fail "$*: exit $status, $(cat err) $(diff expected out.hex | head -n 6)"
  else
    echo "ok: $*"
  fi
}

# --- Every format, the widths, both byte orders ------------------------------

golden --format vmem --width 8 <<'EOF'
@0001 11 22 33 44 55
@000A 66 77
@0020 88 99 AA
EOF
golden --format vmem <<'EOF'
@0000 1100 3322 5544
@0005 7766
@0010 9988 00AA
EOF
golden --format vmem --big-endian <<'EOF'
@0000 0011 2233 4455
@0005 6677
@0010 8899 AA00
EOF
golden --format vmem --width 32 <<'EOF'
@0000 33221100 00005544 77660000
@0008 00AA9988
EOF
golden --format vmem --width 64 <<'EOF'
@0000 0000554433221100 0000000077660000
@0004 0000000000AA9988
EOF
golden --format vmem --width 64 --big-endian <<'EOF'
@0000 0011223344550000 0000667700000000
@0004 8899AA0000000000
EOF
golden --format mif <<'EOF'
WIDTH=16;
DEPTH=18;
ADDRESS_RADIX=HEX;
DATA_RADIX=HEX;
CONTENT BEGIN
0000 : 1100;
0001 : 3322;
0002 : 5544;
[0003..0004] : 0000;
0005 : 7766;
[0006..000F] : 0000;
0010 : 9988;
0011 : 00AA;
END;
EOF
golden --format mif --width 32 --big-endian --fill 0xFF --depth 12 <<'EOF'
WIDTH=32;
DEPTH=12;
ADDRESS_RADIX=HEX;
DATA_RADIX=HEX;
CONTENT BEGIN
0000 : FF112233;
0001 : 4455FFFF;
0002 : FFFF6677;
[0003..0007] : FFFFFFFF;
0008 : 8899AAFF;
[0009..000B] : FFFFFFFF;
END;
EOF
golden --format coe <<'EOF'
memory_initialization_radix=16;
memory_initialization_vector=
1100,
3322,
5544,
0000,
0000,
7766,
0000,
0000,
0000,
0000,
0000,
0000,
0000,
0000,
0000,
0000,
9988,
00AA;
EOF
golden --format coe --width 32 --big-endian <<'EOF'
memory_initialization_radix=16;
memory_initialization_vector=
00112233,
44550000,
00006677,
00000000,
00000000,
00000000,
00000000,
00000000,
8899AA00;
EOF
golden --format lattice <<'EOF'
#Format=Hex
#Depth=18
#Width=16
#AddrRadix=3
#DataRadix=3
#Data
1100
3322
5544
0000
0000
7766
0000
0000
0000
0000
0000
0000
0000
0000
0000
0000
9988
00AA
EOF
golden --format lattice --width 64 --big-endian <<'EOF'
#Format=Hex
#Depth=5
#Width=64
#AddrRadix=3
#DataRadix=3
#Data
0011223344550000
0000667700000000
0000000000000000
0000000000000000
8899AA0000000000
EOF
golden_bytes --format bin <<'EOF'
 00 11 22 33 44 55 00 00 00 00 66 77 00 00 00 00
 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00
 88 99 aa 00
EOF
golden_bytes --format bin --width 32 --big-endian --fill 0xA5 --offset 1 <<'EOF'
 11 22 33 44 55 a5 a5 a5 a5 66 77 a5 a5 a5 a5 a5
 a5 a5 a5 a5 a5 a5 a5 a5 a5 a5 a5 a5 a5 a5 a5 88
 99 aa a5 a5
EOF

# --- Files: beside the input, standard input, what an error leaves ---------

run --format vmem fixture.hex
if [ "$status" -eq 0 ] && cmp -s fixture.vmem <(printf '%s\r\n' '@0000 1100 3322 5544' '@0005 7766' '@0010 9988 00AA'); then
  echo "ok: fixture.vmem beside fixture.hex"
else
  fail "fixture.vmem beside fixture.hex: exit $status, $(cat err)"
fi

"${runner[@]}" "$convert" --format vmem --width 8 - <fixture.hex >out 2>err
if [ $? -eq 0 ] && cmp -s out <(printf '%s\r\n' '@0001 11 22 33 44 55' '@000A 66 77' '@0020 88 99 AA'); then
  echo "ok: standard input to standard output"
else
  fail "standard input to standard output: $(cat err)"
fi

# An input with a problem: the message, exit status 1, and the older output
# as it was, nothing else left beside it.
printf '%s\r\n' :050001001122334455FB :02000A00667718 :00000001FF >bad.hex
printf 'an older image\r\n' >bad.mif
cp bad.mif bad.mif.before
run --format mif bad.hex
if [ "$status" -eq 1 ] && [ "$(cat err)" = "bad.hex:2:14: checksum mismatch (expected 17)" ] &&
  cmp -s bad.mif bad.mif.before; then
  echo "ok: an input with a problem leaves the older output as it was"
else
  fail "an input with a problem: exit $status, '$(cat err)', bad.mif: $(head -c 80 bad.mif)"
fi

# A good input replaces a longer older output.
head -c 100000 /dev/zero | tr '\0' 'x' >fixture.mem
run --format lattice fixture.hex
if [ "$status" -eq 0 ] && [ "$(head -n 1 fixture.mem)" = $'#Format=Hex\r' ] && [ "$(wc -l <fixture.mem)" -eq 24 ]; then
  echo "ok: a good input replaces the older output"
else
  fail "replacing the older output: exit $status, $(cat err)"
fi

run --format vmem -o fixture.hex fixture.hex
if [ "$status" -eq 2 ] && [ "$(cat err)" = "wexal-convert: fixture.hex is the input file itself: it cannot be the output too." ] &&
  [ "$(head -c 21 fixture.hex)" = :050001001122334455FB ]; then
  echo "ok: the input itself is refused as the output"
else
  fail "the input as the output: exit $status, $(cat err)"
fi

left=$(ls | grep -v -x -E 'fixture\.(hex|vmem|mem)|bad\.(hex|mif|mif\.before)|out|err|out\.hex|expected' || true)
[ -z "$left" ] || fail "files left behind: $left"

echo "$failures failure(s)"
[ "$failures" -eq 0 ]
