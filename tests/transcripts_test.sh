#!/usr/bin/env bash
# Plays whole games with the real program and compares each transcript,
# byte for byte, with the one in tests/data. On Windows (--windows) every
# line end is CR LF, and Ctrl-Z at the start of a line ends the input, as
# the C runtime's text mode has it.
# Usage: transcripts_test.sh [--windows] DATA_DIR COMMAND...
#   COMMAND is how to start the program (under Wine, say).
set -euo pipefail
windows=false
if [[ $1 == --windows ]]; then
  windows=true
  shift
fi
data=$1
shift
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Each case: the answers (as printf takes them) and the expected transcript.
cases=(
  '2\n0\n' two_then_zero.txt
  '2\r\n0\r\n' two_then_zero.txt
  'abc\n1\n0\n' refused_then_one.txt
  '3\n' three_then_end.txt
  '2 1\n0\n' two_and_one_on_one_line.txt
  '1\n' one_then_end.txt
)
if $windows; then
  cases+=('1\n\x1a2\n0\n' one_then_end.txt)
fi

failures=0
for ((i = 0; i < ${#cases[@]}; i += 2)); do
  answers=${cases[i]} expected=$data/${cases[i + 1]}
  if $windows; then
    sed 's/$/\r/' "$expected" >"$tmp/expected"
  else
    cp "$expected" "$tmp/expected"
  fi
  status=0
  # shellcheck disable=SC2059  # the answers are a printf format on purpose
  printf "$answers" | "$@" >"$tmp/out" 2>"$tmp/err" || status=$?
  if ((status != 0)) || [[ -s $tmp/err ]] || ! cmp -s "$tmp/out" "$tmp/expected"; then
    failures=$((failures + 1))
    echo "answers '$answers': exit status $status, against ${cases[i + 1]}:"
    cat "$tmp/err"
    diff <(od -c "$tmp/expected") <(od -c "$tmp/out") | head -n 10 || true
  fi
done
echo "$((${#cases[@]} / 2)) games played, $failures differ"
((failures == 0))
