#!/usr/bin/env bash
# Called by `make run` once both builds are done. With a usable X display:
# starts build/win32/Wexal.exe under Wine in the project's prefix and waits for
# it to end. Without one: says so, converts the bundled example with the
# native wexal-convert by both methods and shows what it wrote.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
exe="$root/build/win32/Wexal.exe"
cli="$root/build/native/cli/wexal-convert"
example="$root/examples/blink.hex"

display_usable() {
  [ -n "${DISPLAY:-}" ] && timeout 10 xdpyinfo >/dev/null 2>&1
}

if display_usable; then
  [ -f "$exe" ] || { echo "run-wexal: $exe is missing; build it with 'make win32'" >&2; exit 1; }
  source "$root/scripts/wine-env.sh"
  wexal_wine_prefix
  echo "run-wexal: starting Wexal.exe on display $DISPLAY (Wine prefix $WINEPREFIX)"
  wine "$exe"
  exit 0
fi

if [ -n "${DISPLAY:-}" ]; then
  echo "run-wexal: the X display '$DISPLAY' cannot be reached, so Wexal.exe cannot be shown."
else
  echo "run-wexal: there is no X display (DISPLAY is not set), so Wexal.exe cannot be shown."
fi
echo "run-wexal: to see the program, run 'make run' in a desktop session or over 'ssh -X';"
echo "run-wexal: for a virtual screen, 'xvfb-run -a make run' (the window is then invisible)."
echo "run-wexal: meanwhile, the example converted by the command-line converter:"
echo

[ -x "$cli" ] || { echo "run-wexal: $cli is missing; build it with 'make native'" >&2; exit 1; }
work="$root/build/run-example"
rm -rf "$work"
mkdir -p "$work"
cp "$example" "$work/blink.hex"

echo "== input: examples/blink.hex"
cat "$work/blink.hex"
for method in 1 2; do
  "$cli" --method "$method" "$work/blink.hex"
  [ "$method" = 1 ] && output="$work/blink_converted.txt" || output="$work/blink_converted2.txt"
  echo
  echo "== method $method wrote ${output#"$root/"}"
  cat "$output"
done
