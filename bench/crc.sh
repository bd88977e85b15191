#!/usr/bin/env bash
# The speed of the CRCs over 16 MiB, and of small CRCs of 64 bytes each made
# afresh (bench/CrcBench.cpp): the median of a few repetitions of each, in
# GB/s, with the target of at least 2 GB/s for crc32 and crc32c reported as
# PASS or MISS. A benchmark, not a test.
#
#   bash bench/crc.sh     (bench/run.sh runs it)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${WEXAL_BUILD:-$root/build/native}
reps=${BENCH_REPS:-7}

if ! cmake --build "$build" --target wexal-bench-crc >/dev/null 2>&1; then
  echo "bench-crc: no wexal-bench-crc (Google Benchmark not found); skipped" >&2
  exit 0
fi
echo
echo "CRC speed over 16 MiB (/64-byte: a new CRC for each 64 bytes), medians of $reps (target: crc32 and crc32c at least 2 GB/s):"
"$build/bench/wexal-bench-crc" --benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true \
  --benchmark_format=csv 2>/dev/null |
  awk -F, '$1 ~ /_median"$/ {
    name = $1; gsub(/"|_median/, "", name); label = $8; gsub(/"/, "", label)
    gbs = $6 / 1e9
    verdict = ""
    if (name == "crc32" || name == "crc32c") verdict = gbs >= 2 ? "PASS" : "MISS"
    printf "  %-20s %6.2f GB/s  %-18s %s\n", name, gbs, label, verdict
  }'
