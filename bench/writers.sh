#!/usr/bin/env bash
# The speed of the record writers alone (bench/ImageWriterBench.cpp): the
# bench image of 16 MiB written as ihex, srec, quartus-hex, vmem and bin to
# /dev/null, the median of a few repetitions of each, in ms and GB/s of
# output. No targets: the part of bench/images.sh's times that is the
# writing. A benchmark, not a test.
#
#   bash bench/writers.sh     (bench/run.sh runs it)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${WEXAL_BUILD:-$root/build/native}
reps=${BENCH_REPS:-7}

if ! cmake --build "$build" --target wexal-bench-writers >/dev/null 2>&1; then
  echo "bench-writers: no wexal-bench-writers (Google Benchmark not found); skipped" >&2
  exit 0
fi
echo
echo "The record writers alone, 16 MiB of image to /dev/null, medians of $reps:"
"$build/bench/wexal-bench-writers" --benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true \
  --benchmark_format=csv 2>/dev/null |
  awk -F, '$1 ~ /_median"$/ {
    name = $1; gsub(/"|_median/, "", name)
    printf "  %-12s %7.2f ms  %6.2f GB/s\n", name, $3, $6 / 1e9
  }'
