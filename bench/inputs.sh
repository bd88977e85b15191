#!/usr/bin/env bash
# The benchmark of wexal-convert's inputs: merging the 47 MB records file of
# bench/run.sh with a second one of the same size (its data 16 MiB higher),
# and reading the same data as S-records, each timed beside
# `cp --reflink=never` of the same inputs and srec_cat doing the same job;
# then the peak memory of an image of one million bytes at scattered
# addresses (a 30 MB file of one-byte records) and of the 16 MiB of
# contiguous data. Every output is checked against srec_cat's before
# anything is timed. A benchmark, not a test: targets are reported as PASS
# or MISS; the exit status is not 0 only when a tool fails or an output is
# wrong.
#
#   bash bench/inputs.sh     (bench/run.sh runs it at its end)
#   BENCH_REPS=3 bash bench/inputs.sh
set -euo pipefail
# shellcheck source=rounds.sh
source "$(dirname "${BASH_SOURCE[0]}")/rounds.sh"

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${WEXAL_BUILD:-$root/build/native}
reps=${BENCH_REPS:-7}

bench_setup inputs wexal-convert wexal-bench-hex bench-data

echo
echo "Writing the inputs: a second records file, the S-records, the scattered bytes ..."
second="$out/second.hex"
srec="$out/records.srec"
scattered="$out/scattered.hex"
# Each written by srec_cat, then copied in large writes as records.hex was
# written: srec_cat's small writes leave a file in the page cache in small
# pieces, which take longer to read back (a copy of such a file took 35 ms
# instead of 25), and the inputs compared should differ in their text only.
srec_cat "$records" -intel -offset 0x1000000 -o "$out/srec_cat.out" -intel -output-block-size=16
cp --reflink=never "$out/srec_cat.out" "$second"
# An end record too: srec_cat writes none for an input without a start address.
srec_cat "$records" -intel -execution-start-address 0 -o "$out/srec_cat.out" -motorola -output-block-size=16
cp --reflink=never "$out/srec_cat.out" "$srec"
rm "$out/srec_cat.out"
"$build/bench/wexal-bench-hex" scattered "$scattered"

run() {
  case $1 in
    cp-both) cp --reflink=never "$records" "$out/cp1.out" && cp --reflink=never "$second" "$out/cp2.out" ;;
    merge) "$convert" --format vmem --merge -o "$out/merged.vmem" "$records" "$second" ;;
    srec_cat-merge) srec_cat "(" "$records" -intel "$second" -intel ")" -byte-swap 2 -o - -vmem 16 \
                      >"$out/srec_cat-merged.vmem" ;;
    cp-srec) cp --reflink=never "$srec" "$out/cp3.out" ;;
    srec) "$convert" --format vmem -o "$out/srec.vmem" "$srec" ;;
    srec_cat-srec) srec_cat "$srec" -motorola -byte-swap 2 -o - -vmem 16 >"$out/srec_cat-srec.vmem" ;;
  esac
}

# The words of a vmem file, without addresses, comments or spaces.
words() { grep -v '^/\*' "$1" | sed 's/^@[0-9A-F]* //' | tr -d ' \r\n'; }

echo "Checking the images against srec_cat's ..."
for tool in merge srec_cat-merge srec srec_cat-srec; do run "$tool" || fail "$tool failed"; done
[ "$(grep -c '@' "$out/merged.vmem")" = 1 ] || fail "the merged image is not one run from word 0"
cmp -s <(words "$out/merged.vmem") <(words "$out/srec_cat-merged.vmem") ||
  fail "the merged image's words differ from srec_cat's"
cmp -s <(words "$out/srec.vmem") <(words "$out/srec_cat-srec.vmem") ||
  fail "the S-record image's words differ from srec_cat's"
"$convert" --format vmem -o "$out/records.vmem" "$records" || fail "--format vmem failed"
cmp -s "$out/srec.vmem" "$out/records.vmem" || fail "the S-records give another image than their Intel HEX"

tools=(cp-both merge srec_cat-merge cp-srec srec srec_cat-srec)
time_rounds "$reps" 'rm -f "$out"/*.out "$out"/*.vmem' "${tools[@]}"

echo
echo "wexal-convert --format inputs, $(date -u '+%Y-%m-%d %H:%M UTC'), load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "inputs: $(basename "$records") $(stat -c %s "$records") bytes, $(basename "$second") $(stat -c %s "$second")" \
  "bytes, $(basename "$srec") $(stat -c %s "$srec") bytes"
echo "median wall time of $reps alternating rounds:"
declare -A labels=([cp-both]="cp --reflink=never of both" [merge]="wexal-convert --merge (vmem)"
  [srec_cat-merge]="srec_cat of both -o -vmem 16" [cp-srec]="cp --reflink=never records.srec"
  [srec]="wexal-convert records.srec (vmem)" [srec_cat-srec]="srec_cat records.srec -o -vmem 16")
for tool in "${tools[@]}"; do printf '  %-36s %9s ms\n' "${labels[$tool]}" "${ms[$tool]}"; done
echo "ratios (targets: merge/cp <= 3, S-records/cp <= 3, srec_cat/wexal-convert >= 30):"
printf '  --merge      image/cp %6s  %s   srec_cat/image %6s  %s\n' \
  "$(over "${ms[merge]}" "${ms[cp-both]}")" "$(judge "$(over "${ms[merge]}" "${ms[cp-both]}")" '<=' 3)" \
  "$(over "${ms[srec_cat-merge]}" "${ms[merge]}")" "$(judge "$(over "${ms[srec_cat-merge]}" "${ms[merge]}")" '>=' 30)"
printf '  S-records    image/cp %6s  %s   srec_cat/image %6s  %s\n' \
  "$(over "${ms[srec]}" "${ms[cp-srec]}")" "$(judge "$(over "${ms[srec]}" "${ms[cp-srec]}")" '<=' 3)" \
  "$(over "${ms[srec_cat-srec]}" "${ms[srec]}")" "$(judge "$(over "${ms[srec_cat-srec]}" "${ms[srec]}")" '>=' 30)"

# --- Peak memory ------------------------------------------------------------

peak() {
  /usr/bin/time -f %M -o "$out/time.out" "$convert" "$@" || fail "wexal-convert $* failed"
  tail -n 1 "$out/time.out"
}
"$convert" --format vmem --width 8 -o "$out/scattered.vmem" "$scattered" || fail "the scattered image failed"
[ "$(wc -l <"$out/scattered.vmem")" = 1000000 ] || fail "the scattered image does not hold a million bytes"
scatteredKib=$(peak --format vmem --width 8 -o "$out/scattered.vmem" "$scattered")
contiguousKib=$(peak --format vmem -o "$out/records.vmem" "$records")
perByte=$(awk -v k="$scatteredKib" 'BEGIN { printf "%.1f", k * 1024 / 1e6 }')
perData=$(awk -v k="$contiguousKib" 'BEGIN { printf "%.2f", k / 16384 }')
echo "peak resident memory, the whole process (/usr/bin/time):"
printf '  1000000 one-byte records, scattered   %7s KiB = %5s bytes a data byte (target <= 48)  %s\n' \
  "$scatteredKib" "$perByte" "$(judge "$perByte" '<=' 48)"
printf '  16 MiB of contiguous data             %7s KiB = %5s x the data (target <= 1.5)        %s\n' \
  "$contiguousKib" "$perData" "$(judge "$perData" '<=' 1.5)"
