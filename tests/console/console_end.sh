#!/usr/bin/env bash
# console_end.sh ctrl-c|close WEXAL-CONVERT.EXE [CONSOLE-CLOSE.EXE]: the
# console's end while an image is written. ctrl-c: Wine turns a SIGINT of the
# process into the console's Ctrl+C event. close: console-close.exe starts the
# program and, once its replacement is there, runs the program's console
# handlers with the closed console's event, as Windows does (Wine itself ends
# a program without it when its console window closes). Either way the
# program's console handler receives the event on a thread of its own: the
# replacement must be gone and the older output untouched once the process
# has ended, and the process must end as Windows ends it on such an event.
set -uo pipefail
mode=$1
convert=$(realpath "$2")
closer=${3:+$(realpath "$3")}
source "$(dirname "$0")/../../scripts/wine-env.sh"
wexal_wine_prefix || { echo "FAIL: no Wine prefix"; exit 1; }
work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  wineserver -w  # the prefix's programs all ended before the next test starts
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1
printf ':0400100001020304E2\r\n:00000001FF\r\n' >prog.hex
printf 'an older image\r\n' >big.bin
failed=0
for round in 1 2; do
  # 2 GiB to write: far longer than the wait for its replacement to appear.
  args=(--format bin --depth 0x7FFFFFFF -o big.bin prog.hex)
  if [ "$mode" = close ]; then
    wine "$closer" "\"$(winepath -w "$convert")\" ${args[*]}" 'big.bin.tmp*' 2>stderr
    status=$?
  else
    wine "$convert" "${args[@]}" 2>stderr &
    pid=$!
    for ((i = 0; i < 600; i++)); do
      compgen -G 'big.bin.tmp*' >/dev/null && break
      sleep 0.05
    done
    if ! compgen -G 'big.bin.tmp*' >/dev/null; then
      echo "FAIL: round $round: no replacement appeared"
      exit 1
    fi
    kill -INT "$pid"
    for ((i = 0; i < 200 && $(kill -0 "$pid" 2>/dev/null && echo 1 || echo 0); i++)); do sleep 0.05; done
    if kill -0 "$pid" 2>/dev/null; then
      echo "FAIL: round $round: still running 10 s after Ctrl+C"
      exit 1
    fi
    wait "$pid"
    status=$?
    pid=
  fi
  # STATUS_CONTROL_C_EXIT (0xC000013A), as Wine hands it to its Unix parent.
  if [ "$status" -ne $((0xC000013A & 0xFF)) ]; then
    echo "FAIL: round $round: exit status $status after the $mode, not STATUS_CONTROL_C_EXIT's"
    sed 's/^/  /' stderr
    failed=1
  fi
  left=$(compgen -G 'big.bin.tmp*' || true)
  if [ -n "$left" ]; then
    echo "FAIL: round $round: the replacement is left behind: $left"
    failed=1
  fi
  if [ "$(cat big.bin)" != $'an older image\r' ]; then
    echo "FAIL: round $round: the older output changed"
    failed=1
  fi
done
[ "$failed" -eq 0 ] && echo "PASS: the $mode removes the replacement, leaves the older output, ends the program"
exit "$failed"
