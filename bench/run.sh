#!/usr/bin/env bash
# The benchmark of wexal-convert: wall time of both methods, plain and with
# the options, on a 47 MB Intel HEX file against a plain copy of the file and
# two other converters; the 32-bit Windows build under Wine beside the native
# one; and the peak memory of every run, also on a 256 MiB file that is one
# single line. Every output is checked before any time is taken. A
# benchmark, not a test: targets are reported as PASS or MISS and the exit
# status is 0 whatever they show; it is not 0 when a tool fails or an output
# is wrong.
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
win32=${WEXAL_WIN32_BUILD:-$root/build/win32}
reps=${BENCH_REPS:-7}

cmake --build "$build" --target wexal-convert wexal-io-floor bench-data >/dev/null
convert="$build/cli/wexal-convert"
ioFloor="$build/bench/wexal-io-floor"
data=$(sed -n 's/^WEXAL_BENCH_DATA_DIR:[A-Z]*=//p' "$build/CMakeCache.txt")
records="$data/records.hex"    # 16 MiB of data in CR LF records
oneLine="$data/one-line.hex"   # CR-only records: one line of 256 MiB

outputs=("$data"/records_converted.txt "$data"/records_converted2.txt
         "$data"/one-line_converted.txt "$data"/one-line_converted2.txt
         "$data"/cp.out "$data"/srec_cat.out "$data"/objcopy.out
         "$data"/method1.words "$data"/srec_cat.words "$data"/extended1.words "$data"/time.out
         "$data"/plain1.out "$data"/plain2.out "$data"/floor.out)
cleanUp() { rm -f "${outputs[@]}"; }
trap cleanUp EXIT
cleanUp

fail() {
  echo "bench: $*" >&2
  exit 1
}

# --- The runs, each converting (or copying) the records file ---------------

runs=(cp floor1 floor1-map floor2 method1 method2 method1-extended method2-extended-fix method1-strict method2-strict
      srec_cat)
command -v objcopy >/dev/null && runs+=(objcopy)
# The runs of wexal-convert: the plain methods, then the options.
declare -A argsOf=(
  [method1]="--method 1" [method2]="--method 2"
  [method1-extended]="--method 1 --extended" [method2-extended-fix]="--method 2 --extended --fix-checksums"
  [method1-strict]="--method 1 --strict" [method2-strict]="--method 2 --strict")
converterRuns=(method1 method2 method1-extended method2-extended-fix method1-strict method2-strict)

outputOf() {
  case $1 in
    cp) echo "$data/cp.out" ;;
    floor*) echo "$data/floor.out" ;;
    srec_cat) echo "$data/srec_cat.out" ;;
    objcopy) echo "$data/objcopy.out" ;;
    method1*) echo "$data/records_converted.txt" ;;
    method2*) echo "$data/records_converted2.txt" ;;
  esac
}

run() {
  case $1 in
    cp) cp --reflink=never "$records" "$data/cp.out" ;;
    # The input and output work of the plain methods alone: the input read
    # (or mapped) as the converter reads it, the output's bytes written.
    floor1) "$ioFloor" read "$records" "$data/floor.out" "$plain1Bytes" ;;
    floor1-map) "$ioFloor" map "$records" "$data/floor.out" "$plain1Bytes" ;;
    floor2) "$ioFloor" read "$records" "$data/floor.out" "$plain2Bytes" ;;
    srec_cat) srec_cat "$records" -intel -byte-swap 2 -o "$data/srec_cat.out" -vmem 16 ;;
    objcopy) objcopy -I ihex -O verilog --verilog-data-width 2 "$records" "$data/objcopy.out" ;;
    # shellcheck disable=SC2086 # the arguments are words
    *) "$convert" ${argsOf[$1]} "$records" ;;
  esac
}

size() { stat -c %s "$1"; }

# --- Checks, before anything is timed ---------------------------------------

echo "Checking the inputs and every tool's output ..."
srec_cat "$records" -intel -o /dev/null || fail "$records is not valid Intel HEX"
srec_info "$records" -intel | grep -q '^Data: *000000 - FFFFFF$' ||
  fail "$records does not hold exactly 16 MiB from address 0"

run cp || fail "cp failed"
cmp -s "$records" "$data/cp.out" || fail "cp did not copy the file"
run srec_cat || fail "srec_cat failed"
grep -v '^/\*' "$data/srec_cat.out" | sed 's/^@[0-9A-F]* //' | tr -d ' \r\n' >"$data/srec_cat.words"
if [[ " ${runs[*]} " == *" objcopy "* ]]; then run objcopy || fail "objcopy failed"; fi

# Method 1 against srec_cat's byte-swapped word image, word for word over the
# whole file; the word addresses are checked line by line.
run method1 || fail "method 1 failed"
awk -v segments=256 -f "$bench/check-method1.awk" "$data/records_converted.txt" \
  >"$data/method1.words" || fail "method 1 wrote a wrong word image"
cmp -s "$data/method1.words" "$data/srec_cat.words" ||
  fail "method 1's data words differ from srec_cat -byte-swap 2"
mv "$data/records_converted.txt" "$data/plain1.out"

# Method 2 record by record against an independent computation; every address
# keeps its 4 digits, so the output is exactly as long as the input.
run method2 || fail "method 2 failed"
awk -v output="$data/records_converted2.txt" -f "$bench/check-method2.awk" "$records" ||
  fail "method 2 wrote a wrong record"
[ "$(size "$data/records_converted2.txt")" = "$(size "$records")" ] ||
  fail "method 2's output is not as long as its input"
mv "$data/records_converted2.txt" "$data/plain2.out"
plain1Bytes=$(size "$data/plain1.out")
plain2Bytes=$(size "$data/plain2.out")
for tool in floor1 floor1-map; do
  run $tool || fail "$tool failed"
  [ "$(size "$data/floor.out")" = "$plain1Bytes" ] || fail "$tool did not write as many bytes as method 1"
done

# With --extended, method 1's words are srec_cat's and so are its addresses.
run method1-extended || fail "method 1 --extended failed"
awk -v records=1048576 -f "$bench/check-extended1.awk" "$data/records_converted.txt" \
  >"$data/extended1.words" || fail "method 1 --extended wrote a wrong word image"
cmp -s "$data/extended1.words" "$data/srec_cat.words" ||
  fail "method 1 --extended's data words differ from srec_cat -byte-swap 2"

# Method 2 --extended --fix-checksums record by record, checksums computed here.
run method2-extended-fix || fail "method 2 --extended --fix-checksums failed"
awk -v output="$data/records_converted2.txt" -f "$bench/check-extended2.awk" "$records" ||
  fail "method 2 --extended --fix-checksums wrote a wrong record"

# The records are valid, so --strict converts them as the plain methods do.
run method1-strict || fail "method 1 --strict failed on a valid file"
cmp -s "$data/records_converted.txt" "$data/plain1.out" || fail "method 1 --strict differs from method 1"
run method2-strict || fail "method 2 --strict failed on a valid file"
cmp -s "$data/records_converted2.txt" "$data/plain2.out" || fail "method 2 --strict differs from method 2"

# --- Wall time, the tools taking turns --------------------------------------

declare -A times
echo "Timing $reps rounds of: ${runs[*]} ..."
for ((rep = 0; rep < reps; rep++)); do
  for tool in "${runs[@]}"; do
    rm -f "$(outputOf "$tool")"
    sync  # no run pays for writing back what the one before it wrote
    start=$(date +%s%N)
    run "$tool" 2>/dev/null  # the warnings the checks showed, again
    end=$(date +%s%N)
    times[$tool]+="$((end - start)) "
  done
done

median() { tr ' ' '\n' <<<"${times[$1]}" | grep . | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

declare -A ms
for tool in "${runs[@]}"; do ms[$tool]=$(median "$tool" | awk '{printf "%.1f", $1 / 1e6}'); done

inputBytes=$(size "$records")
oneLineBytes=$(size "$oneLine")
verdict() { awk -v v="$1" -v op="$2" -v t="$3" \
  'BEGIN { ok = op == "<=" ? v <= t : v >= t; print ok ? "PASS" : "MISS" }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
# shellcheck source=rounds.sh
source "$bench/rounds.sh"

echo
echo "wexal-convert benchmark, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "input: $records, $inputBytes bytes (16 MiB of data, 16-byte records, CR LF)"
echo "median wall time of $reps alternating rounds (MB/s = input bytes / time):"
declare -A labels=(
  [cp]="cp --reflink=never" [srec_cat]="srec_cat -byte-swap 2 -vmem 16"
  [objcopy]="objcopy -O verilog, width 2"
  [floor1]="I/O alone, method 1's output" [floor1-map]="I/O alone, method 1's output, input mapped"
  [floor2]="I/O alone, method 2's output")
for tool in "${converterRuns[@]}"; do labels[$tool]="wexal-convert ${argsOf[$tool]}"; done
for tool in "${runs[@]}"; do
  printf '  %-52s %9s ms %9s MB/s\n' "${labels[$tool]}" "${ms[$tool]}" \
    "$(awk -v b="$inputBytes" -v t="${ms[$tool]}" 'BEGIN { printf "%.0f", b / 1e3 / t }')"
done

echo "ratios (targets: run/cp <= 2, aim 1.5; srec_cat/run >= 30):"
for tool in "${converterRuns[@]}"; do
  toCp=$(ratio "${ms[$tool]}" "${ms[cp]}")
  bySrec=$(ratio "${ms[srec_cat]}" "${ms[$tool]}")
  printf '  %-52s run/cp %5s  %s   srec_cat/run %6s  %s\n' "${labels[$tool]}" \
    "$toCp" "$(verdict "$toCp" '<=' 2)" "$bySrec" "$(verdict "$bySrec" '>=' 30)"
done

# The floor: what the plain runs' reads and writes cost alone, beside cp.
echo "the I/O floor (the same reads and writes, no conversion):"
for tool in floor1 floor1-map floor2; do
  printf '  %-52s floor/cp %5s\n' "${labels[$tool]}" "$(roundRatio "$tool" cp)"
done
printf '  %-52s run/floor %5s\n' "${labels[method1]}" "$(roundRatio method1 floor1)"
printf '  %-52s run/floor %5s\n' "${labels[method2]}" "$(roundRatio method2 floor2)"

# The options against the plain run of the same method (these ratios move
# less from machine to machine than those to cp), and the plain runs against
# cp at the tighter target; each the median of the rounds' own ratios.
declare -A plainOf=(
  [method1-extended]=method1 [method2-extended-fix]=method2
  [method1-strict]=method1 [method2-strict]=method2)
declare -A targetOf=(
  [method1]=1.5 [method2]=1.5
  [method1-extended]=1.1 [method2-extended-fix]=1.1
  [method1-strict]=1.2 [method2-strict]=1.2)
echo "ratios to the plain run of the same method, median of the rounds' ratios (targets: --extended," \
  "--extended --fix-checksums <= 1.1, --strict <= 1.2; plain/cp <= 1.5):"
for tool in "${converterRuns[@]}"; do
  base=${plainOf[$tool]:-cp}
  toBase=$(roundRatio "$tool" "$base")
  baseLabel=$([ "$base" = cp ] && echo cp || echo plain)
  printf '  %-52s run/%-5s %5s  %s\n' "${labels[$tool]}" "$baseLabel" "$toBase" \
    "$(verdict "$toBase" '<=' "${targetOf[$tool]}")"
done

# --- The 32-bit Windows build under Wine ------------------------------------

# wexal-convert.exe (i686, SSE2 chosen at run time) beside the native build,
# on the same file. Wine's own start-up is part of each run: a wineserver
# kept running takes most of it away, and an empty run shows what is left.
exe="$win32/wexal-convert.exe"
if [ -f "$exe" ] && command -v wine >/dev/null; then
  # shellcheck source=../scripts/wine-env.sh
  source "$root/scripts/wine-env.sh"
  wexal_wine_prefix
  # The wineserver and the services the first run starts outlive this
  # script's runs: none of them may hold its output open.
  wineserver -p </dev/null >/dev/null 2>&1
  winRecords=$(winepath -w "$records" 2>/dev/null)
  wine "$exe" --version </dev/null >/dev/null 2>&1
  rm -f "$data/records_converted.txt" "$data/records_converted2.txt"
  wine "$exe" --method 1 "$winRecords" || fail "wexal-convert.exe --method 1 failed"
  cmp -s "$data/records_converted.txt" "$data/plain1.out" || fail "wexal-convert.exe --method 1 wrote a different output"
  wine "$exe" --method 2 "$winRecords" || fail "wexal-convert.exe --method 2 failed"
  cmp -s "$data/records_converted2.txt" "$data/plain2.out" || fail "wexal-convert.exe --method 2 wrote a different output"
  # The native runs take their turns here too, so that each round gives its
  # own ratio.
  declare -A wineTimes
  winRuns=(version method1 method2 native1 native2)
  for ((rep = 0; rep < reps; rep++)); do
    for tool in "${winRuns[@]}"; do
      rm -f "$data/records_converted.txt" "$data/records_converted2.txt"
      sync
      start=$(date +%s%N)
      case $tool in
        version) wine "$exe" --version >/dev/null ;;
        method1) wine "$exe" --method 1 "$winRecords" 2>/dev/null ;;
        method2) wine "$exe" --method 2 "$winRecords" 2>/dev/null ;;
        native1) "$convert" --method 1 "$records" 2>/dev/null ;;
        native2) "$convert" --method 2 "$records" 2>/dev/null ;;
      esac
      end=$(date +%s%N)
      wineTimes[$tool]+="$((end - start)) "
    done
  done
  wineserver -k >/dev/null 2>&1 || true
  wineMedian() { tr ' ' '\n' <<<"${wineTimes[$1]}" | grep . | sort -n | awk '{v[NR] = $1} END {printf "%.1f", v[int((NR + 1) / 2)] / 1e6}'; }
  # The median over the rounds of (the run - the round's start-up) / the
  # round's native run.
  netRatio() {
    awk -v a="${wineTimes[$1]}" -v s="${wineTimes[version]}" -v b="${wineTimes[$2]}" 'BEGIN {
      n = split(a, x, " "); split(s, z, " "); split(b, y, " ")
      for (i = 1; i <= n; i++) r[i] = (x[i] - z[i]) / y[i]
      for (i = 2; i <= n; i++) for (j = i; j > 1 && r[j - 1] > r[j]; j--) { t = r[j]; r[j] = r[j - 1]; r[j - 1] = t }
      printf "%.2f", r[int((n + 1) / 2)]
    }'
  }
  echo "32-bit Windows build under Wine (median of $reps; 'start-up' is wexal-convert.exe --version; x native: the" \
    "median of the rounds' ratios, the native build timed in the same rounds; target: <= 1.5 x native):"
  startUp=$(wineMedian version)
  printf '  %-52s %9s ms\n' "start-up under Wine" "$startUp"
  for tool in method1 method2; do
    total=$(wineMedian "$tool")
    net=$(awk -v t="$total" -v s="$startUp" 'BEGIN { printf "%.1f", t - s }')
    toNative=$(netRatio "$tool" "native${tool#method}")
    printf '  %-52s %9s ms, %s ms less start-up: %s x native  %s, %s x cp\n' "wexal-convert.exe ${argsOf[$tool]}" \
      "$total" "$net" "$toNative" "$(verdict "$toNative" '<=' 1.5)" "$(ratio "$net" "${ms[cp]}")"
  done
else
  echo "32-bit Windows build: $exe or wine missing (make win32), not timed"
fi

# --- Peak memory ------------------------------------------------------------

# Peak resident set in KiB of one conversion with args (a run may stop on a
# bad record: the one-line file is not a valid record).
peak() {
  local input=$1
  shift
  /usr/bin/time -f %M -o "$data/time.out" "$convert" "$@" "$input" 2>/dev/null || true
  tail -n 1 "$data/time.out"
}

declare -A kib
for tool in "${converterRuns[@]}"; do
  # shellcheck disable=SC2086 # the arguments are words
  for input in "$records" "$oneLine"; do kib[$tool,$input]=$(peak "$input" ${argsOf[$tool]}); done
done

# The one-line file is one record followed by text: method 1 converts the
# first record (the type-04 record of segment 0) and drops the rest of the
# line; method 2 writes that record unchanged (its address 0000 halved is
# 0000, its data 0000 swapped is 0000), then the rest of the line as it is.
peak "$oneLine" --method 1 >/dev/null
cmp -s <(printf '@0000 0000\r\n') "$data/one-line_converted.txt" ||
  fail "method 1 wrote a wrong output for the one-line file"
peak "$oneLine" --method 2 >/dev/null
cmp -s <(cat "$oneLine"; printf '\r\n') "$data/one-line_converted2.txt" ||
  fail "method 2 wrote a wrong output for the one-line file"

echo "peak resident memory (target: at most 32 MiB = 32768 KiB):"
for tool in "${converterRuns[@]}"; do
  for input in "$records" "$oneLine"; do
    printf '  %-52s %-14s %6s KiB  %s\n' "${labels[$tool]}" "$(basename "$input")" \
      "${kib[$tool,$input]}" "$(verdict "${kib[$tool,$input]}" '<=' 32768)"
  done
done
echo "  (one-line.hex: $oneLineBytes bytes, a single line of CR-ended records; outputs checked)"
WEXAL_BUILD=$build BENCH_REPS=$reps bash "$bench/images.sh"  # the memory images of --format
WEXAL_BUILD=$build BENCH_REPS=$reps bash "$bench/inputs.sh"  # several inputs, S-records, the memory per byte
WEXAL_BUILD=$build BENCH_REPS=$reps bash "$bench/crc.sh"  # the CRCs of --crc
WEXAL_BUILD=$build BENCH_REPS=$reps bash "$bench/image-steps.sh"  # range, fill, crc, lanes, interleave
WEXAL_BUILD=$build BENCH_REPS=$reps bash "$bench/writers.sh"  # the record writers of --format alone
