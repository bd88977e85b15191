#!/usr/bin/env bash
# The benchmark of wexal-convert --format: the vmem, bin, ihex and srec
# images of the 47 MB records file of bench/run.sh (16 MiB of data in
# 16-byte records, a type-04 record at every 64 KiB, so 256 segments), timed
# beside `cp --reflink=never` and srec_cat doing the same jobs, and the peak
# memory of all four. Every image is checked against srec_cat's (the ihex
# image against the input itself) before anything is timed. A benchmark, not a test: targets are reported as PASS or MISS;
# the exit status is not 0 only when a tool fails or an image is wrong.
#
#   bash bench/images.sh     (bench/run.sh runs it at its end)
#   BENCH_REPS=3 bash bench/images.sh
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${WEXAL_BUILD:-$root/build/native}
reps=${BENCH_REPS:-7}

# shellcheck source=rounds.sh
source "$root/bench/rounds.sh"
bench_setup images wexal-convert bench-data
method1Out="$data/records_converted.txt"  # method 1's output, beside the input
trap 'rm -rf "$out" "$method1Out"' EXIT

run() {
  case $1 in
    cp) cp --reflink=never "$records" "$out/cp.out" ;;
    method1) "$convert" --method 1 "$records" 2>/dev/null ;;  # its warnings are the input's
    vmem) "$convert" --format vmem -o "$out/wexal.vmem" "$records" ;;
    bin) "$convert" --format bin -o "$out/wexal.bin" "$records" ;;
    ihex) "$convert" --format ihex -o "$out/wexal.hex" "$records" ;;
    srec) "$convert" --format srec -o "$out/wexal.srec" "$records" ;;
    srec_cat) srec_cat "$records" -intel -byte-swap 2 -o - -vmem 16 >"$out/srec_cat.vmem" ;;
    srec_cat_ihex) srec_cat "$records" -intel -o "$out/srec_cat.hex" -intel ;;
    srec_cat_srec) srec_cat "$records" -intel -o "$out/srec_cat.srec" -motorola ;;
  esac
}

# --- Checks, before anything is timed ---------------------------------------

echo
echo "Checking the images against srec_cat's ..."
for tool in vmem bin ihex srec srec_cat; do run "$tool" || fail "$tool failed"; done

# The data are one run of words from word 0: one "@" in our image, the same
# words in the same order as srec_cat's (which gives every line an address).
[ "$(grep -c '@' "$out/wexal.vmem")" = 1 ] && [ "$(head -c 8 "$out/wexal.vmem")" = "@000000 " ] ||
  fail "the vmem image is not one run from word 0"
cmp -s <(sed 's/^@[0-9A-F]* //' "$out/wexal.vmem" | tr -d ' \r\n') \
  <(grep -v '^/\*' "$out/srec_cat.vmem" | sed 's/^@[0-9A-F]* //' | tr -d ' \r\n') ||
  fail "the vmem image's words differ from srec_cat -byte-swap 2 -vmem 16"
cmp -s "$out/wexal.bin" <(srec_cat "$records" -intel -o - -binary) ||
  fail "the bin image differs from srec_cat -binary"
# The ihex image is the input less its first record (an 04 record of 0000,
# which the image leaves out); srec_cat finds the same bytes in the srec one.
cmp -s "$out/wexal.hex" <(tail -n +2 "$records") ||
  fail "the ihex image is not the input less its first record"
cmp -s <(srec_cat "$out/wexal.srec" -motorola -o - -binary) "$out/wexal.bin" ||
  fail "srec_cat finds other bytes in the srec image"

# --- Wall time, the tools taking turns --------------------------------------

tools=(cp method1 vmem bin ihex srec srec_cat srec_cat_ihex srec_cat_srec)
time_rounds "$reps" 'rm -f "$out"/* "$method1Out"' "${tools[@]}"

echo
echo "wexal-convert --format, $(date -u '+%Y-%m-%d %H:%M UTC'), load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "input: $records, $(stat -c %s "$records") bytes, 256 segments of 64 KiB"
echo "median wall time of $reps alternating rounds:"
declare -A labels=([cp]="cp --reflink=never" [method1]="wexal-convert --method 1" [vmem]="wexal-convert --format vmem"
  [bin]="wexal-convert --format bin" [ihex]="wexal-convert --format ihex"
  [srec]="wexal-convert --format srec" [srec_cat]="srec_cat -byte-swap 2 -o - -vmem 16"
  [srec_cat_ihex]="srec_cat -o OUT -intel" [srec_cat_srec]="srec_cat -o OUT -motorola")
for tool in "${tools[@]}"; do printf '  %-34s %9s ms\n' "${labels[$tool]}" "${ms[$tool]}"; done
echo "ratios (targets: image/cp <= 3, ihex and srec <= 2.5; srec_cat doing the same job/image >= 30):"
declare -A cpTarget=([vmem]=3 [bin]=3 [ihex]=2.5 [srec]=2.5)
declare -A srecCatJob=([vmem]=srec_cat [bin]=srec_cat [ihex]=srec_cat_ihex [srec]=srec_cat_srec)
for tool in vmem bin ihex srec; do
  toCp=$(over "${ms[$tool]}" "${ms[cp]}")
  bySrec=$(over "${ms[${srecCatJob[$tool]}]}" "${ms[$tool]}")
  printf '  --format %-5s image/cp %6s  %s   srec_cat/image %6s  %s\n' "$tool" \
    "$toCp" "$(judge "$toCp" '<=' "${cpTarget[$tool]}")" "$bySrec" "$(judge "$bySrec" '>=' 30)"
done
# The images beside method 1's word image of the same file, which writes
# about as much: what the image's checked reading and its bytes held cost.
echo "ratios to wexal-convert --method 1, median of the rounds' ratios (target: vmem and bin <= 1.3):"
for tool in vmem bin; do
  toMethod1=$(roundRatio "$tool" method1)
  printf '  --format %-5s image/method 1 %6s  %s\n' "$tool" "$toMethod1" "$(judge "$toMethod1" '<=' 1.3)"
done

# --- Peak memory ------------------------------------------------------------

# At most about twice the 16 MiB the input covers, plus a few MiB.
echo "peak resident memory (target: at most 40 MiB = 40960 KiB):"
for tool in vmem bin ihex srec; do
  /usr/bin/time -f %M -o "$out/time.out" "$convert" --format "$tool" -o "$out/peak.$tool" "$records" ||
    fail "--format $tool failed"
  kib=$(tail -n 1 "$out/time.out")
  printf '  --format %-5s %6s KiB  %s\n' "$tool" "$kib" "$(judge "$kib" '<=' 40960)"
done
