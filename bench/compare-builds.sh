#!/usr/bin/env bash
# Compares two builds of wexal-convert, byte for byte: for both methods, on the
# benchmark's files, on a few hand-made odd inputs and on SEEDS generated ones
# (wexal-bench-hex mixed), the output file, the messages and the exit status of
# NEW must equal those of OLD. For checking that a change meant to make the
# converter faster changes nothing else. OPTIONS (--extended, --strict, ...)
# are passed to both builds.
#
#   bash bench/compare-builds.sh OLD-wexal-convert NEW-wexal-convert [SEEDS [OPTION...]]
set -euo pipefail

[ $# -ge 2 ] || { echo "usage: $0 OLD NEW [SEEDS]" >&2; exit 2; }
old=$(realpath "$1")
new=$(realpath "$2")
seeds=${3:-400}
options=("${@:4}")
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${WEXAL_BUILD:-$root/build/native}
cmake --build "$build" --target wexal-bench-hex bench-data >/dev/null
generate="$build/bench/wexal-bench-hex"
data=$(sed -n 's/^WEXAL_BENCH_DATA_DIR:[A-Z]*=//p' "$build/CMakeCache.txt")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/inputs" "$work/old" "$work/new"

# Hand-made inputs: the documented examples and the edges of the text reader.
odd() { printf "$2" >"$work/inputs/$1.hex"; }
odd examples ':0400100001020304E2\r\n:03000000010203F7\r\n:0400100001E2\r\n:020000040000FA\r\n:04001000010203\r\n:00000001FF\r\n'
odd fields ':\r\n::0400100001020304E2\r\n:0011\r\n:05FFFF00aabbccddeeff\r\n:04-FFF00ABCD\r\n:040x1F00ABCD\r\n: 1F\r\n:zz0000\r\n:\xc3\xa9120000\r\n:-40000000102030405\r\n'
odd blank-line ':0400100001020304E2\r\n\r\n:00000001FF\r\n'
odd blank-at-end ':0400100001020304E2\r\n:00000001FF\r\n\r\n'
odd no-line-end ':0400100001020304E2\r\n:00000001FF'
odd lf-only ':0400100001020304E2\n:0400200001020304E2\n'
odd cr-only ':0400100001020304E2\r:0400200001020304E2\r'
odd lone-cr ':04001000\r01020304E2\r\n:0400\r\r\n:04\r'
odd nul-first ':0400100001020304E2\r\n\0:0400200001020304E2\r\n'
odd nul-inside ':04001000010\x0020304E2\r\n:0400200001020304E2\r\n'
odd sub ':0400100001020304E2\r\n:04002\x1a00001020304E2\r\n:00000001FF\r\n'
odd bom '\xef\xbb\xbf:0400100001020304E2\r\n'
odd space-first ' :0400100001020304E2\r\n'
odd empty ''
odd eof-first ':00000001FF\r\n:0400100001020304E2\r\n'
odd eof-with-data ':0400100001020304E2\r\n:02000001AABB98\r\nnot a record\r\n'
for ((seed = 0; seed < seeds; seed++)); do "$generate" mixed "$seed" "$work/inputs/mixed$seed.hex"; done
ln -s "$data/records.hex" "$data/one-line.hex" "$work/inputs/"

# Runs one build on one input in its own directory; leaves the output, the
# messages and the exit status there.
convert() {
  local binary=$1 dir=$2 method=$3 input=$4 name
  name=$(basename "$input")
  rm -f "$dir"/*
  cp "$input" "$dir/$name"
  (cd "$dir" && { "$binary" --method "$method" "${options[@]}" "$name" 2>messages.txt; echo $? >status.txt; } || true)
  rm "$dir/$name"
}

compared=0
differ=0
for input in "$work"/inputs/*; do
  for method in 1 2; do
    [ "$method" = 1 ] && [[ " ${options[*]} " == *" --fix-checksums "* ]] && continue
    convert "$old" "$work/old" "$method" "$input"
    convert "$new" "$work/new" "$method" "$input"
    if ! diff -r "$work/old" "$work/new" >/dev/null; then
      echo "differs: method $method on $(basename "$input")"
      differ=$((differ + 1))
    fi
    compared=$((compared + 1))
  done
done
echo "$compared conversions compared, $differ differ"
[ "$differ" -eq 0 ]
