# Sourced by the golden scripts, with their arguments (WEXAL_CONVERT
# [RUNNER...]): sets convert (the program's full path) and runner (what runs
# it: bash scripts/wine-run.sh for wexal-convert.exe, or nothing), runs it
# once (so that what the runner says once, a Wine prefix made on a new
# machine, is not taken for the program's messages), and moves into a new
# folder, removed on exit. fail MESSAGE prints "FAIL: MESSAGE" and counts it
# in failures.

convert=$(realpath "${1:?usage: $(basename "$0") WEXAL_CONVERT [RUNNER...]}")
shift
runner=("$@")

"${runner[@]}" "$convert" --version >/dev/null 2>&1 || { echo "FAIL: $convert --version does not run"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/wexal-$(basename "$0" .sh).XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
