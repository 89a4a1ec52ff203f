#!/usr/bin/env bash
# Runs a test program of the Windows build (hanoi_test.exe, with all its
# tables in one Wine process, or the fuzz replay) under Wine, and passes
# or fails as it does. Where the run met one of Wine's own faults (see
# wine), it says so and runs the program once more from the start. The
# program's output is shown whole where it fails (gtest names each case
# that failed), and its last line where it passes.
# Usage: run_tests.sh EMULATOR... PROGRAM [ARGUMENT...]
set -euo pipefail
tmp=$(mktemp -d)
source "$(dirname "$0")/../bounded.sh"
trap 'bounded_stop; rm -rf "$tmp"' EXIT
bounded_seconds=110
for attempt in 1 2; do
  status=0
  bounded "$@" </dev/null >"$tmp/out" 2>&1 || status=$?
  ((attempt == 1)) && bounded_retry || break
done
if ((status != 0)); then
  cat "$tmp/out"
  echo "exit status $status"
  exit 1
fi
tail -n 1 "$tmp/out"
