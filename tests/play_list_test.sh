#!/usr/bin/env bash
# Checks the solver's own move list for COUNT disks through --play, as a
# student would check a solver's: the list piped in after the count must
# end with "Solved in 2^COUNT - 1 moves, the fewest there are.".
# Usage: play_list_test.sh COUNT HANOI
set -euo pipefail
count=$1 hanoi=$2
tmp=$(mktemp -d)
source "$(dirname "$0")/bounded.sh"
trap 'bounded_stop; rm -rf "$tmp"' EXIT
bounded_kib=$((1 << 20))
printf '%s\n0\n' "$count" >"$tmp/answers"
bounded "$hanoi" <"$tmp/answers" >"$tmp/solved"
{ echo "$count"; grep -x '. to .' "$tmp/solved"; echo 0; } >"$tmp/moves"
start=$SECONDS
bounded "$hanoi" --play <"$tmp/moves" >"$tmp/played"
expected="Solved in $(((1 << count) - 1)) moves, the fewest there are."
if ! grep -qF ": $expected" "$tmp/played"; then
  echo "the solver's list for $count disks did not end with \"$expected\":"
  tail -c 300 "$tmp/played"
  exit 1
fi
echo "$expected ($((SECONDS - start)) s)"
