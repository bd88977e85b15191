# Sourced. start_private_xvfb WORKDIR GEOMETRY: starts Xvfb on a display it
# picks itself, waits until it is ready (at most 20 s), and sets DISPLAY and
# xvfb_pid. Fails, showing Xvfb's log in WORKDIR, when it does not start.
# stop_private_xvfb: stops it again (nothing when none was started); for the
# caller's clean-up on every way out.
start_private_xvfb() {
  local work=$1 geometry=$2
  local fifo="$work/display.fifo"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "$geometry" -nolisten tcp 3>"$fifo" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  local display=
  read -r -t 20 display <"$fifo" || true
  rm -f "$fifo"
  if [ -z "$display" ]; then
    echo "Xvfb did not start; its log:" >&2
    cat "$work/xvfb.log" >&2
    return 1
  fi
  export DISPLAY=":$display"
}

stop_private_xvfb() {
  if [ -n "${xvfb_pid:-}" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
  fi
}
