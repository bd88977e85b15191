# Sourced by the benchmark scripts: figures over alternating rounds, from
# times[TOOL], a string of one wall time in nanoseconds per round; and the
# set-up the image benchmarks share (bench_setup).

# The median over the rounds of a's time / b's time in the same round: the
# two ran one after the other, so a drift of the machine's speed between
# rounds cancels out.
roundRatio() {
  awk -v a="${times[$1]}" -v b="${times[$2]}" 'BEGIN {
    n = split(a, x, " "); split(b, y, " ")
    for (i = 1; i <= n; i++) r[i] = x[i] / y[i]
    for (i = 2; i <= n; i++) for (j = i; j > 1 && r[j - 1] > r[j]; j--) { t = r[j]; r[j] = r[j - 1]; r[j - 1] = t }
    printf "%.2f", r[int((n + 1) / 2)]
  }'
}

# time_rounds REPS CLEAN NAME...: REPS rounds in which, for each NAME in turn,
# CLEAN is evaluated, the disk synced (untimed), then `run NAME` timed. Sets
# times[NAME] (as roundRatio takes it) and ms[NAME], the median wall time in
# milliseconds (one decimal).
time_rounds() {
  local reps=$1 clean=$2 name rep start
  shift 2
  declare -gA times=() ms=()
  echo "Timing $reps rounds of: $* ..."
  for ((rep = 0; rep < reps; rep++)); do
    for name in "$@"; do
      eval "$clean"
      sync
      start=$(date +%s%N)
      run "$name"
      times[$name]+="$(($(date +%s%N) - start)) "
    done
  done
  for name in "$@"; do
    ms[$name]=$(tr ' ' '\n' <<<"${times[$name]}" | grep . | sort -n |
      awk '{v[NR] = $1} END {printf "%.1f", v[int((NR + 1) / 2)] / 1e6}')
  done
}

# judge VALUE OP TARGET (OP <= or >=): PASS or MISS.
judge() { awk -v v="$1" -v op="$2" -v t="$3" 'BEGIN { print (op == "<=" ? v <= t : v >= t) ? "PASS" : "MISS" }'; }

# over A B: A / B, two decimals.
over() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# bench_setup NAME TARGET...: builds TARGET... in $build and sets what the
# image benchmarks share: convert (wexal-convert), data (the folder of the
# bench files), records (the 47 MB records file) and out ($data/NAME, made
# empty, removed on exit: everything the script writes). fail MESSAGE then
# prints "bench-NAME: MESSAGE" and exits 1.
bench_setup() {
  bench_name=$1
  shift
  cmake --build "$build" --target "$@" >/dev/null
  convert="$build/cli/wexal-convert"
  data=$(sed -n 's/^WEXAL_BENCH_DATA_DIR:[A-Z]*=//p' "$build/CMakeCache.txt")
  records="$data/records.hex"
  out="$data/$bench_name"
  rm -rf "$out"
  mkdir -p "$out"
  trap 'rm -rf "$out"' EXIT
  fail() {
    echo "bench-$bench_name: $*" >&2
    exit 1
  }
}
