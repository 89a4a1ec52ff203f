#!/usr/bin/env bash
# Checks the bounds that the test scripts put on what they run
# (bounded.sh): a command past its time limit is killed and gives status
# 124 within a few seconds; a file it writes stops at its size limit; it
# reads the input it is given, in a subshell too; a command that met
# Wine's own fault is retried, and no other, nor the run after it; a
# bounded_logged step that fails ends the script that runs it, which
# leaves no file behind. With a COMMAND (the program, under Wine say),
# also: the program, waiting for input that never comes, is killed at the
# limit, with nothing of its process group left.
# Usage: bounded_test.sh [COMMAND...]
set -euo pipefail
here=$(dirname "$0")
tmp=$(mktemp -d)
source "$here/bounded.sh"
trap 'bounded_stop; rm -rf "$tmp"' EXIT
failures=0
fail() {
  echo "$*"
  failures=$((failures + 1))
}

bounded_seconds=1
start=$SECONDS
status=0
bounded sleep 60 2>"$tmp/said" || status=$?
((status == 124)) || fail "a command past its limit gave status $status, not 124"
((SECONDS - start <= 5)) || fail "a command past its limit of 1 s took $((SECONDS - start)) s"
grep -q 'did not end in time; killed' "$tmp/said" ||
  fail "a command past its limit was not said to be killed"

bounded_seconds=10 bounded_kib=4
status=0
bounded head -c 100000 /dev/zero >"$tmp/big" 2>/dev/null || status=$?
size=$(wc -c <"$tmp/big")
((size == 4096)) || fail "a file limited to 4 KiB grew to $size bytes"
((status != 0)) || fail "a write past the file limit did not fail"

# The command reads the input it is given, in a subshell too.
echo given >"$tmp/input"
got=$( (bounded cat <"$tmp/input") )
[[ $got == given ]] || fail "in a subshell the command read '$got', not its input"

# A command that met one of Wine's own faults (as the wrapper reports it)
# is to be run again, once; any other is not.
bounded true
! bounded_retry >/dev/null || fail "a command that met no fault was retried"
bounded sh -c 'echo "the sign" >"$HANOI_WINE_FAULT"; exit 3' || true
said=$(bounded_retry) || fail "a command that met Wine's fault was not retried"
[[ $said == "retried: the sign" ]] || fail "the retry said '$said'"
! bounded_retry >/dev/null || fail "one fault was retried twice"
# A run starts with no fault of the run before: only its own counts.
bounded sh -c 'echo "the sign" >"$HANOI_WINE_FAULT"; exit 3' || true
bounded true
! bounded_retry >/dev/null || fail "a run was retried for the fault of the run before it"

# The script runs with a temporary folder of its own, to show that it
# leaves nothing there.
mkdir "$tmp/own"
status=0
TMPDIR=$tmp/own bash -c 'source "$1/bounded.sh"; trap bounded_stop EXIT
  bounded_logged "$2/log" false; echo after' \
  bounded "$here" "$tmp" >"$tmp/step" 2>&1 || status=$?
((status == 1)) || fail "a failed bounded_logged step gave status $status, not 1"
if grep -q after "$tmp/step"; then
  fail "the script went on after a failed bounded_logged step"
fi
grep -q 'failed: false' "$tmp/step" || fail "the failed step was not named"
left=$(ls -A "$tmp/own")
[[ -z $left ]] || fail "the script that failed left $left in its temporary folder"

# The program itself, waiting on a pipe that is never written to.
if (($# > 0)); then
  mkfifo "$tmp/never"
  exec 3<>"$tmp/never"
  bounded_seconds=2
  status=0
  bounded "$@" <&3 >/dev/null 2>"$tmp/said" || status=$?
  exec 3>&-
  ((status == 124)) || fail "the waiting program gave status $status, not 124"
  group=${bounded_running[${#bounded_running[@]} - 1]}
  for ((tries = 0; tries < 200; tries++)); do
    kill -0 -- "-$group" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 -- "-$group" 2>/dev/null; then
    fail "processes of the killed program are left: $(pgrep -g "$group" | tr '\n' ' ')"
  fi
fi

((failures == 0)) && echo "every bound holds"
