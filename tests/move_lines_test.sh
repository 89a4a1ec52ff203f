#!/usr/bin/env bash
# Plays one move line (or a few) at the first move question of 3 disks,
# then q, as the table data/move_lines.txt has them, and compares what the
# program answers with the table: every form of a move, the line ends, the
# rules in their order, hints, and what is no move. The answer is compared
# without the pictures (which the program's own tests hold to a model),
# one question or message a line, with LF line ends (on Windows the
# program writes CR LF, and the C runtime's text mode reads CR LF as LF).
# Usage: move_lines_test.sh DATA_DIR COMMAND...
#   COMMAND is how to start the program (under Wine, say).
set -euo pipefail
data=$1
shift
source "$(dirname "$0")/bounded.sh"
tmp=$(mktemp -d)
trap 'bounded_stop; rm -rf "$tmp"' EXIT

# What follows the first "Move 1: ", up to the line that gives up: each
# question on a line of its own, and no line of a picture. (Every step
# reads all of its input, and none fails where there is none: one that
# stopped early would end the one before it by SIGPIPE now and then, and
# either would end this script without a word.)
answer_of() {
  tr -d '\r' <"$1" |
    awk 'BEGIN { RS = "\0" } { i = index($0, "Move 1: "); print substr($0, i + 8) }' |
    sed 's/\(Move [0-9]*: \)/\1\n/g' |
    sed -e '/^[ |#]*$/d' -e '/^=*$/d' -e '/^ *A  *B  *C$/d' |
    sed -n '1,/^Given up after/p'
}

failures=0 rows=0
while IFS=$'\t' read -r name typed expected; do
  [[ -z $name || $name == '#'* ]] && continue
  rows=$((rows + 1))
  printf '%b' "$expected" >"$tmp/expected"
  for attempt in 1 2; do
    { printf '3\n'; printf '%b' "$typed"; printf '\nq\n0\n'; } >"$tmp/answers"
    status=0
    bounded "$@" --play <"$tmp/answers" >"$tmp/out" 2>"$tmp/err" || status=$?
    ((attempt == 1)) && bounded_retry || break
  done
  answer_of "$tmp/out" >"$tmp/answer"
  if ((status != 0)) || [[ -s $tmp/err ]] || ! cmp -s "$tmp/answer" "$tmp/expected"; then
    failures=$((failures + 1))
    echo "$name: exit status $status, answered:"
    head -c 1000 "$tmp/err"
    diff "$tmp/expected" "$tmp/answer" | head -n 10 || true
  fi
done <"$data/move_lines.txt"
echo "$rows move lines, $failures answered otherwise"
((rows > 0 && failures == 0))
