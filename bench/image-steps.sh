#!/usr/bin/env bash
# The benchmark of the image steps: --range, --fill-range, a --crc crc32 and
# --lanes 4 on the 47 MB records file of bench/run.sh (16 MiB of data from
# address 0), each beside the plain image run of the same format (bin, 8-bit
# words); and --interleave 4 of the four binary lanes beside the plain image
# read back as one binary input; the runs taking turns. Every output is
# checked first: the range and the lanes against slices of the plain image,
# the fill against the plain image and its filled tail, the CRC against
# Python's zlib.crc32, the lanes joined against the plain image. A
# benchmark, not a test: targets are reported as PASS or MISS; the exit
# status is not 0 only when a run fails or an output is wrong.
#
#   bash bench/image-steps.sh     (bench/run.sh runs it)
#   BENCH_REPS=3 bash bench/image-steps.sh
set -euo pipefail
# shellcheck source=rounds.sh
source "$(dirname "${BASH_SOURCE[0]}")/rounds.sh"

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${WEXAL_BUILD:-$root/build/native}
reps=${BENCH_REPS:-7}

bench_setup image-steps wexal-convert bench-data
# The inputs of the binary runs, made once: the plain image and its four
# lanes, beside the outputs that every round removes.
inputs="$data/image-steps-inputs"
rm -rf "$inputs"
mkdir -p "$inputs"
trap 'rm -rf "$out" "$inputs"' EXIT

runs=(plain range fill crc lanes4 binary interleave4)
declare -A labels=([plain]="--format bin --width 8" [range]="... --range 0x100:0xFFFF00"
  [fill]="... --fill-range 0:0x1000100" [crc]="... --crc crc32 --crc-at 0x1000000"
  [lanes4]="... --lanes 4" [binary]="... --binary-at 0 IMAGE" [interleave4]="... --interleave 4 LANES")
declare -A targets=([range]=1.2 [fill]=1.2 [crc]=1.2 [lanes4]=1.3)
declare -A baseOf=([range]=plain [fill]=plain [crc]=plain [lanes4]=plain [interleave4]=binary)

run() {
  local common=(--format bin --width 8)
  case $1 in
    plain) "$convert" "${common[@]}" -o "$out/plain.bin" "$records" ;;
    range) "$convert" "${common[@]}" --range 0x100:0xFFFF00 -o "$out/range.bin" "$records" ;;
    fill) "$convert" "${common[@]}" --fill 0xFF --fill-range 0:0x1000100 -o "$out/fill.bin" "$records" ;;
    crc) "$convert" "${common[@]}" --crc crc32 --crc-at 0x1000000 -o "$out/crc.bin" "$records" 2>"$out/crc.err" ;;
    lanes4) "$convert" "${common[@]}" --lanes 4 -o "$out/lane.bin" "$records" ;;
    binary) "$convert" "${common[@]}" -o "$out/binary.bin" --binary-at 0 "$inputs/plain.bin" ;;
    interleave4)
      "$convert" "${common[@]}" --interleave 4 -o "$out/joined.bin" --binary-at 0 "$inputs/lane_0.bin" \
        --binary-at 0 "$inputs/lane_1.bin" --binary-at 0 "$inputs/lane_2.bin" --binary-at 0 "$inputs/lane_3.bin" ;;
  esac
}

# --- Checks, before anything is timed ---------------------------------------

echo
echo "Checking the image steps' outputs ..."
"$convert" --format bin --width 8 -o "$inputs/plain.bin" "$records" || fail "the plain image failed"
"$convert" --format bin --width 8 --lanes 4 -o "$inputs/lane.bin" "$records" || fail "the lanes failed"
for r in "${runs[@]}"; do run "$r" || fail "$r failed"; done
python3 - "$out" <<'PY' || fail "an output of the steps is wrong"
import sys, zlib
out = sys.argv[1]
read = lambda name: open(f"{out}/{name}", "rb").read()
plain = read("plain.bin")
assert len(plain) == 16 << 20, "plain"
assert read("range.bin") == b"\0" * 0x100 + plain[0x100:0xFFFF00], "range"
assert read("fill.bin") == plain + b"\xff" * 0x100, "fill"
crc = zlib.crc32(plain)
assert read("crc.bin") == plain + crc.to_bytes(4, "little"), "crc bytes"
line = read("crc.err").decode()
assert line == f"{out}/../records.hex: crc32 0x{crc:08X} over 0x00000000..0x00FFFFFF stored at 0x01000000\n" \
    or line.endswith(f"records.hex: crc32 0x{crc:08X} over 0x00000000..0x00FFFFFF stored at 0x01000000\n"), line
for lane in range(4):
    assert read(f"lane_{lane}.bin") == plain[lane::4], f"lane {lane}"
assert read("binary.bin") == plain, "binary"
assert read("joined.bin") == plain, "interleave"
PY

# --- Wall time, the runs taking turns ---------------------------------------

time_rounds "$reps" 'rm -f "$out"/*' "${runs[@]}"

echo
echo "wexal-convert image steps, $(date -u '+%Y-%m-%d %H:%M UTC'), load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "median wall time of $reps alternating rounds (targets: range, fill, crc <= 1.2 x plain; lanes 4 <= 1.3 x;"
echo "the lanes joined beside the plain image read as one binary, no target):"
for r in "${runs[@]}"; do
  base=${baseOf[$r]:-}
  if [[ -z $base ]]; then
    printf '  %-40s %9s ms\n' "${labels[$r]}" "${ms[$r]}"
  else
    ratio=$(over "${ms[$r]}" "${ms[$base]}")
    verdict=${targets[$r]:+$(judge "$ratio" "<=" "${targets[$r]:-0}")}
    printf '  %-40s %9s ms  x %-6s %5s  %s\n' "${labels[$r]}" "${ms[$r]}" "$base" "$ratio" "$verdict"
  fi
done
