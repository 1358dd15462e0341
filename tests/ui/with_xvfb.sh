#!/usr/bin/env bash
# with_xvfb.sh COMMAND [ARGS...]: runs COMMAND on a private Xvfb display and
# returns its exit status. The screen is ZELVANE_XVFB_SCREEN (default
# 1366x768x24). Xvfb picks a free display number itself
# (-displayfd), so parallel runs never collide; it is stopped afterwards
# whatever happens.
set -euo pipefail
command -v Xvfb >/dev/null || { echo "with_xvfb.sh: Xvfb is not installed (package xvfb)" >&2; exit 1; }

fifo_dir=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$fifo_dir"
}
trap cleanup EXIT
mkfifo "$fifo_dir/display"

Xvfb -displayfd 3 -screen 0 "${ZELVANE_XVFB_SCREEN:-1366x768x24}" -nolisten tcp -noreset 3>"$fifo_dir/display" 2>"$fifo_dir/xvfb.log" &
xvfb_pid=$!
display=
if ! read -r -t 20 display <"$fifo_dir/display" || [ -z "$display" ]; then
  echo "with_xvfb.sh: Xvfb did not start" >&2
  cat "$fifo_dir/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$display"
unset WAYLAND_DISPLAY XAUTHORITY
"$@"
