#!/usr/bin/env bash
# Builds the fuzz targets (the root project with WEXAL_FUZZ: clang++,
# libFuzzer, UBSan) and runs every target for SECONDS (default 300), all at
# once, one process each, from the seed corpus of the target. Each target is
# built twice: with the text reader's SSE2 scan and AddressSanitizer
# (build/fuzz), and with its portable scan, the one the 32-bit Windows build
# runs, without AddressSanitizer, which runs two to four times as many inputs
# a second (build/fuzz-portable). Fails on any finding; the input that
# caused it is kept in build/fuzz/artifacts/. Prints the executions each run
# reached, and their rate.
#
#   bash fuzz/run.sh [SECONDS]
set -euo pipefail

seconds=${1:-300}
root=$(cd "$(dirname "$0")/.." && pwd)
targets=(fuzz_method1 fuzz_method2 fuzz_image fuzz_image_steps fuzz_argv)
variants=(fuzz fuzz-portable)  # build folders under build/
jobs=${FUZZ_BUILD_JOBS:-4}

if ! [[ $seconds =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
  echo "fuzz: SECONDS must be a whole number of at least 1, not '$seconds'" >&2
  exit 64
fi

for variant in "${variants[@]}"; do
  portable=$([ "$variant" = fuzz-portable ] && echo ON || echo OFF)
  address=$([ "$portable" = ON ] && echo OFF || echo ON)
  # A folder configured from another source folder (fuzz/ on its own, as
  # older trees did) is configured afresh; its corpus and artifacts stay.
  cache=$root/build/$variant/CMakeCache.txt
  if [ -f "$cache" ] && ! grep -qxF "CMAKE_HOME_DIRECTORY:INTERNAL=$root" "$cache"; then
    rm -rf "$cache" "$root/build/$variant/CMakeFiles"
  fi
  cmake -S "$root" -B "$root/build/$variant" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DWEXAL_FUZZ=ON \
    -DWEXAL_FUZZ_PORTABLE_SCAN="$portable" -DWEXAL_FUZZ_ADDRESS="$address" -DWEXAL_TESTS=OFF >/dev/null
  # Quiet unless the build fails; then what the compiler said.
  if ! cmake --build "$root/build/$variant" -j "$jobs" --target "${targets[@]}" >"$root/build/$variant.log" 2>&1; then
    grep -E -A12 'error|FAILED' "$root/build/$variant.log" | head -n 60 >&2
    echo "fuzz: building $variant failed; the whole log is $root/build/$variant.log" >&2
    exit 1
  fi
done

# The targets convert real files: give them a tmpfs of their own.
work=$(mktemp -d "${FUZZ_TMPDIR:-/dev/shm}/wexal-fuzz-run.XXXXXX")
pids=()
stop() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap stop EXIT
shared=$root/build/fuzz  # corpus and artifacts, shared by both builds
mkdir -p "$shared/artifacts"

seeds_of() {
  case $1 in
    fuzz_image) echo "$root/fuzz/corpus-image" ;;  # inputs begin with three bytes of options
    fuzz_image_steps) echo "$root/fuzz/corpus-image-steps" ;;  # inputs begin with 17 bytes of steps
    fuzz_argv) echo "$root/fuzz/corpus-argv" ;;    # arguments, each ended by 0x00
    *) echo "$root/fuzz/corpus" ;;
  esac
}
# Inputs of up to 4096 bytes; the steps' up to 1024. Steps of up to 4 KiB
# come from the 17 bytes that choose them, whatever the input's length; their
# inputs, grown to 4 KiB of many small sections, ran a sixth as fast as
# before with not one edge more.
max_len_of() {
  if [ "$1" = fuzz_image_steps ]; then echo 1024; else echo 4096; fi
}
dictionary_of() {
  if [ "$1" = fuzz_argv ]; then echo "$root/fuzz/argv.dict"; else echo "$root/fuzz/hex.dict"; fi
}

# A smaller quarantine than AddressSanitizer's 256 MiB: the targets free
# their buffers on every input, and with the large one each input takes fresh
# pages from the system. A use after free is still found while the 16 MiB of
# later frees have not gone by. New blocks are not filled, and where a block
# was allocated and freed is not recorded: both cost more than the
# conversion of a small input. A finding names the access all the same; run
# its input again by hand for the whole story.
export ASAN_OPTIONS="quarantine_size_mb=16:max_malloc_fill_size=0:malloc_context_size=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
# The build without AddressSanitizer allocates from the C library: its file
# buffers of 1 MiB are taken from and given back to the heap, not mapped
# and unmapped by the system for every file.
export GLIBC_TUNABLES="glibc.malloc.mmap_threshold=67108864:glibc.malloc.trim_threshold=268435456${GLIBC_TUNABLES:+:$GLIBC_TUNABLES}"

# fuzz_image's inputs cost the most (an image read, settled, written and
# compared with its model's, a few times over): on a machine with
# processors to spare beyond one run of each target and build, it takes two
# runs of each build, on the same corpus.
runs_of() {
  if [ "$1" = fuzz_image ] && [ "$(nproc)" -ge 12 ]; then echo 2; else echo 1; fi
}

# Every run at once, each in a folder of its own under the tmpfs. The first
# run of a target and build logs to build/<build>/<target>.log, a second
# to <target>-2.log.
names=()
for target in "${targets[@]}"; do
  for variant in "${variants[@]}"; do
    for run in $(seq 1 "$(runs_of "$target")"); do
      suffix=$([ "$run" = 1 ] || echo "-$run")
      name=$target${variant#fuzz}$suffix
      corpus=$shared/corpus/$target
      log=$root/build/$variant/$target$suffix.log
      mkdir -p "$corpus" "$work/$name"
      TMPDIR=$work/$name "$root/build/$variant/$target" "$corpus" "$(seeds_of "$target")" \
        -max_len="$(max_len_of "$target")" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 -reload=30 \
        -dict="$(dictionary_of "$target")" -artifact_prefix="$shared/artifacts/$name-" \
        >"$log" 2>&1 &
      pids+=($!)
      names+=("$name:$target:$log")
    done
  done
done

failed=0
declare -A total  # executions of each target, all its runs
for i in "${!pids[@]}"; do
  IFS=: read -r name target log <<<"${names[i]}"
  corpus=$shared/corpus/$target
  status=0
  wait "${pids[i]}" || status=$?
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  coverage=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 || true)
  total[$target]=$(( ${total[$target]:-0} + ${executions:-0} ))
  if [ "$status" -ne 0 ]; then
    failed=1
    echo "fuzz: $name FAILED (exit $status) after ${executions:-?} executions; log $log" >&2
    if grep -q '^fuzz: ' "$log"; then  # our own check: its report ends where the stack trace begins
      sed -n '/^fuzz: /,/^==/p' "$log" | grep -v '^==' >&2 || true
    else
      grep -m 1 -A 15 -E 'ERROR: |runtime error' "$log" >&2 || true
    fi
    ls -1 "$shared/artifacts/$name-"* 2>/dev/null | sed 's/^/fuzz: input kept in /' >&2 || true
  else
    echo "fuzz: $name ok: ${executions:-?} executions in ${seconds}s" \
      "($(( ${executions:-0} / seconds )) a second), ${coverage:-cov: ?}, corpus $(ls "$corpus" | wc -l) files"
  fi
done
for target in "${targets[@]}"; do
  echo "fuzz: $target: ${total[$target]} executions in all its runs ($(( total[$target] / seconds )) a second)"
done
exit "$failed"
