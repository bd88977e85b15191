#!/usr/bin/env bash
# dist_test.sh WIN32_BUILD OUT: runs scripts/dist.sh for the Windows build in
# WIN32_BUILD, with its zip in OUT, and checks what the zip holds: both
# programs, the two read-mes and the manual as text, each text in UTF-8 with
# CR LF line ends. Prints one line per check; exits 1 if any fails.
set -euo pipefail
build=${1:?usage: dist_test.sh WIN32_BUILD OUT}
out=${2:?usage: dist_test.sh WIN32_BUILD OUT}
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
rm -rf "$out"
WEXAL_WIN32_BUILD=$build WEXAL_DIST_DIR=$out bash "$root/scripts/dist.sh" >/dev/null

failures=0
check() {  # check WHAT COMMAND...
  local what=$1
  shift
  if "$@"; then echo "ok    $what"; else echo "FAIL  $what"; failures=$((failures + 1)); fi
}

zip_file=$(ls "$out"/Wexal-*.zip)
listed=$(unzip -Z1 "$zip_file" | sort | tr '\n' ' ')
check "the zip holds the programs, the read-mes and the manual ($listed)" \
  test "$listed" = "README-dist.txt README.md Wexal.exe wexal-convert.exe wexal-convert.txt "
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
unzip -q "$zip_file" -d "$unpacked"
check "README.md is the project's read-me, CR LF" \
  cmp -s <(tail -c +4 "$unpacked/README.md" | tr -d '\r') "$root/README.md"
check "the manual as text has its sections" \
  bash -c "grep -q '^NAME' '$unpacked/wexal-convert.txt' && grep -q '^OPTIONS' '$unpacked/wexal-convert.txt' &&
           grep -q -- '--format' '$unpacked/wexal-convert.txt'"
for text in README-dist.txt README.md wexal-convert.txt; do
  check "$text starts with a UTF-8 byte-order mark and ends its lines in CR LF" \
    bash -c "[ \"\$(head -c 3 '$unpacked/$text' | od -An -tx1 | tr -d ' ')\" = efbbbf ] &&
             ! grep -q \$'[^\\r]\$' <(tail -c +4 '$unpacked/$text' | sed -n '/./p' | head -n 50)"
done
[ "$failures" -eq 0 ]
