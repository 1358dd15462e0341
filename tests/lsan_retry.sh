#!/usr/bin/env bash
# lsan_retry.sh COMMAND [ARGS...]: runs a GoogleTest executable for CTest and
# returns its status, with one exception: when LeakSanitizer's own tracer
# crashed at the process's exit ("Tracer caught signal") after every test had
# passed and before any leak was reported, that run checked nothing for leaks;
# the command then runs once more and that run's status stands, so a real leak
# (reported as such, never as a tracer crash) still fails the test.
set -uo pipefail
log=$(mktemp)
trap 'rm -f "$log"' EXIT
"$@" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
if [ "$status" -ne 0 ] && grep -q "Tracer caught signal" "$log" && grep -q '^\[  PASSED  \]' "$log" &&
  ! grep -q '^\[  FAILED  \]' "$log" && ! grep -q "LeakSanitizer: detected memory leaks" "$log"; then
  echo "lsan_retry.sh: LeakSanitizer's tracer crashed at exit after every test passed; running again for its leak check" >&2
  "$@"
  status=$?
fi
exit "$status"
