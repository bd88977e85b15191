#!/usr/bin/env bash
# The benchmark of wexal-convert: wall time of both methods on a 47 MB Intel
# HEX file against a plain copy of the file and two other converters, and the
# peak memory of both methods, also on a 256 MiB file that is one single line.
# Every output is checked before any time is taken. A benchmark, not a test:
# targets are reported as PASS or MISS and the exit status is 0 whatever they
# show; it is not 0 when a tool fails or an output is wrong.
#
#   bash bench/run.sh            (make bench builds first, then runs this)
#   BENCH_REPS=3 bash bench/run.sh
#
# The floor is `cp --reflink=never`: with coreutils 9.1 it copies through user
# space in 128 KiB read(2)/write(2) calls, as the converter does (`cat`, by
# contrast, uses copy_file_range and copies inside the kernel).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bench="$root/bench"
build=${WEXAL_BUILD:-$root/build/native}
reps=${BENCH_REPS:-7}

cmake --build "$build" --target wexal-convert bench-data >/dev/null
convert="$build/cli/wexal-convert"
data=$(sed -n 's/^WEXAL_BENCH_DATA_DIR:[A-Z]*=//p' "$build/CMakeCache.txt")
records="$data/records.hex"    # 16 MiB of data in CR LF records
oneLine="$data/one-line.hex"   # CR-only records: one line of 256 MiB

outputs=("$data"/records_converted.txt "$data"/records_converted2.txt
         "$data"/one-line_converted.txt "$data"/one-line_converted2.txt
         "$data"/cp.out "$data"/srec_cat.out "$data"/objcopy.out
         "$data"/method1.words "$data"/srec_cat.words "$data"/time.out)
cleanUp() { rm -f "${outputs[@]}"; }
trap cleanUp EXIT
cleanUp

fail() {
  echo "bench: $*" >&2
  exit 1
}

# --- The tools, each converting (or copying) the records file ---------------

tools=(cp method1 method2 srec_cat)
command -v objcopy >/dev/null && tools+=(objcopy)

declare -A outputOf=(
  [cp]="$data/cp.out" [method1]="$data/records_converted.txt"
  [method2]="$data/records_converted2.txt" [srec_cat]="$data/srec_cat.out"
  [objcopy]="$data/objcopy.out")

run() {
  case $1 in
    cp) cp --reflink=never "$records" "$data/cp.out" ;;
    method1) "$convert" --method 1 "$records" ;;
    method2) "$convert" --method 2 "$records" ;;
    srec_cat) srec_cat "$records" -intel -byte-swap 2 -o "$data/srec_cat.out" -vmem 16 ;;
    objcopy) objcopy -I ihex -O verilog --verilog-data-width 2 "$records" "$data/objcopy.out" ;;
  esac
}

size() { stat -c %s "$1"; }

# --- Checks, before anything is timed ---------------------------------------

echo "Checking the inputs and every tool's output ..."
srec_cat "$records" -intel -o /dev/null || fail "$records is not valid Intel HEX"
srec_info "$records" -intel | grep -q '^Data: *000000 - FFFFFF$' ||
  fail "$records does not hold exactly 16 MiB from address 0"

for tool in "${tools[@]}"; do run "$tool" || fail "$tool failed"; done

cmp -s "$records" "$data/cp.out" || fail "cp did not copy the file"

# Method 1 against srec_cat's byte-swapped word image, word for word over the
# whole file; the word addresses are checked line by line.
awk -v segments=256 -f "$bench/check-method1.awk" "$data/records_converted.txt" \
  >"$data/method1.words" || fail "method 1 wrote a wrong word image"
grep -v '^/\*' "$data/srec_cat.out" | sed 's/^@[0-9A-F]* //' | tr -d ' \r\n' >"$data/srec_cat.words"
cmp -s "$data/method1.words" "$data/srec_cat.words" ||
  fail "method 1's data words differ from srec_cat -byte-swap 2"

# Method 2 record by record against an independent computation; every address
# keeps its 4 digits, so the output is exactly as long as the input.
awk -v output="$data/records_converted2.txt" -f "$bench/check-method2.awk" "$records" ||
  fail "method 2 wrote a wrong record"
[ "$(size "$data/records_converted2.txt")" = "$(size "$records")" ] ||
  fail "method 2's output is not as long as its input"

# --- Wall time, the tools taking turns --------------------------------------

declare -A times
echo "Timing $reps rounds of: ${tools[*]} ..."
for ((rep = 0; rep < reps; rep++)); do
  for tool in "${tools[@]}"; do
    rm -f "${outputOf[$tool]}"
    sync  # no run pays for writing back what the one before it wrote
    start=$(date +%s%N)
    run "$tool"
    end=$(date +%s%N)
    times[$tool]+="$((end - start)) "
  done
done

median() { tr ' ' '\n' <<<"${times[$1]}" | grep . | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

declare -A ms
for tool in "${tools[@]}"; do ms[$tool]=$(median "$tool" | awk '{printf "%.1f", $1 / 1e6}'); done

inputBytes=$(size "$records")
oneLineBytes=$(size "$oneLine")
verdict() { awk -v v="$1" -v op="$2" -v t="$3" \
  'BEGIN { ok = op == "<=" ? v <= t : v >= t; print ok ? "PASS" : "MISS" }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo
echo "wexal-convert benchmark, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "input: $records, $inputBytes bytes (16 MiB of data, 16-byte records, CR LF)"
echo "median wall time of $reps alternating rounds (MB/s = input bytes / time):"
declare -A labels
labels=([cp]="cp --reflink=never" [method1]="wexal-convert --method 1"
        [method2]="wexal-convert --method 2" [srec_cat]="srec_cat -byte-swap 2 -vmem 16"
        [objcopy]="objcopy -O verilog, width 2")
for tool in "${tools[@]}"; do
  printf '  %-30s %9s ms %9s MB/s\n' "${labels[$tool]}" "${ms[$tool]}" \
    "$(awk -v b="$inputBytes" -v t="${ms[$tool]}" 'BEGIN { printf "%.0f", b / 1e3 / t }')"
done

echo "ratios (targets: method/cp <= 2, srec_cat/method >= 30):"
for method in method1 method2; do
  toCp=$(ratio "${ms[$method]}" "${ms[cp]}")
  bySrec=$(ratio "${ms[srec_cat]}" "${ms[$method]}")
  printf '  %s: method/cp %6s  %s   srec_cat/method %6s  %s' "$method" \
    "$toCp" "$(verdict "$toCp" '<=' 2)" "$bySrec" "$(verdict "$bySrec" '>=' 30)"
  if [ -n "${ms[objcopy]:-}" ]; then
    printf '   objcopy/method %6s' "$(ratio "${ms[objcopy]}" "${ms[$method]}")"
  fi
  echo
done

# --- Peak memory ------------------------------------------------------------

# Peak resident set in KiB of one conversion.
peak() {
  /usr/bin/time -f %M -o "$data/time.out" "$convert" --method "$1" "$2" || fail "method $1 failed on $2"
  tail -n 1 "$data/time.out"
}

declare -A kib
for method in 1 2; do
  for input in "$records" "$oneLine"; do kib[$method,$input]=$(peak "$method" "$input"); done
done

# The one-line file is one record followed by text: method 1 converts the
# first record (the type-04 record of segment 0) and drops the rest of the
# line; method 2 writes that record unchanged (its address 0000 halved is
# 0000, its data 0000 swapped is 0000), then the rest of the line as it is.
cmp -s <(printf '@0000 0000\r\n') "$data/one-line_converted.txt" ||
  fail "method 1 wrote a wrong output for the one-line file"
cmp -s <(cat "$oneLine"; printf '\r\n') "$data/one-line_converted2.txt" ||
  fail "method 2 wrote a wrong output for the one-line file"

echo "peak resident memory (target: at most 32 MiB = 32768 KiB):"
for method in 1 2; do
  for input in "$records" "$oneLine"; do
    printf '  method %s, %-14s %6s KiB  %s\n' "$method" "$(basename "$input")" \
      "${kib[$method,$input]}" "$(verdict "${kib[$method,$input]}" '<=' 32768)"
  done
done
echo "  (one-line.hex: $oneLineBytes bytes, a single line of CR-ended records; outputs checked)"
