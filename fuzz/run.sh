#!/usr/bin/env bash
# Builds the fuzz targets (clang++, libFuzzer, ASan, UBSan) in build/fuzz and
# runs each for its share of SECONDS (default 300), starting from the seed
# corpus in fuzz/corpus. Fails on any finding; the input that caused it is
# kept in build/fuzz/artifacts/. Prints the executions each target reached.
#
#   bash fuzz/run.sh [SECONDS]
set -euo pipefail

seconds=${1:-300}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/fuzz
targets=(fuzz_method1 fuzz_method2)
jobs=${FUZZ_BUILD_JOBS:-4}

if ! [[ $seconds =~ ^[0-9]+$ ]] || [ "$seconds" -lt ${#targets[@]} ]; then
  echo "fuzz: SECONDS must be a whole number of at least ${#targets[@]}, not '$seconds'" >&2
  exit 64
fi

cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j "$jobs" >/dev/null

# The targets convert real files: give them a tmpfs of their own.
work=$(mktemp -d "${FUZZ_TMPDIR:-/dev/shm}/wexal-fuzz-run.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$build/artifacts"

share=$((seconds / ${#targets[@]}))
failed=0
for target in "${targets[@]}"; do
  corpus=$build/corpus/$target
  log=$build/$target.log
  mkdir -p "$corpus"
  echo "fuzz: $target for ${share}s"
  status=0
  TMPDIR=$work "$build/$target" "$corpus" "$root/fuzz/corpus" \
    -max_len=4096 -max_total_time="$share" -timeout=10 -print_final_stats=1 \
    -dict="$root/fuzz/hex.dict" -artifact_prefix="$build/artifacts/$target-" \
    >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  coverage=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 || true)
  if [ "$status" -ne 0 ]; then
    failed=1
    echo "fuzz: $target FAILED (exit $status) after ${runs:-?} executions; log $log" >&2
    if grep -q '^fuzz: ' "$log"; then  # our own check: its report ends where the stack trace begins
      sed -n '/^fuzz: /,/^==/p' "$log" | grep -v '^==' >&2 || true
    else
      grep -m 1 -A 15 -E 'ERROR: |runtime error' "$log" >&2 || true
    fi
    ls -1 "$build/artifacts/$target-"* 2>/dev/null | sed 's/^/fuzz: input kept in /' >&2 || true
  else
    echo "fuzz: $target ok: ${runs:-?} executions in ${share}s, ${coverage:-cov: ?}, corpus $(ls "$corpus" | wc -l) files"
  fi
done
exit "$failed"
