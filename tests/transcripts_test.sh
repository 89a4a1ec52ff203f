#!/usr/bin/env bash
# Plays whole games with the real program and compares each transcript,
# byte for byte, with the one in tests/data. On Windows (--windows) every
# line end is CR LF, and a Ctrl-Z byte ends the input, as the C runtime's
# text mode has it.
# Each game is bounded (see bounded.sh): a program that never stops writing
# is stopped at 16 MiB of output, and one that never ends is killed, so
# that a failure stays small and quick.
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
source "$(dirname "$0")/bounded.sh"
trap 'bounded_stop; rm -rf "$tmp"' EXIT

# Each case: the arguments ("-" for none), the answers (as printf takes
# them) and the expected transcript.
cases=(
  - '2\n0\n' two_then_zero.txt
  - '2\r\n0\r\n' two_then_zero.txt
  - 'abc\n1\n0\n' refused_then_one.txt
  - 'abc\r1\r0\r' refused_then_one.txt
  - '3\n' three_then_end.txt
  - '2 1\n0\n' two_and_one_on_one_line.txt
  - '1\n' one_then_end.txt
  - '99999999999 5\n1\n' too_many_then_one.txt
  - ' -2147483649\n1\n' below_the_range.txt
  --draw '2\n0\n' drawn_two_then_zero.txt
)
if $windows; then
  cases+=(
    - '1\n\x1a2\n0\n' one_then_end.txt
    - '1 \x1a2\n0\n' one_then_end.txt
  )
fi

failures=0
for ((i = 0; i < ${#cases[@]}; i += 3)); do
  arguments=() answers=${cases[i + 1]} expected=$data/${cases[i + 2]}
  [[ ${cases[i]} == - ]] || arguments=("${cases[i]}")
  if $windows; then
    sed 's/$/\r/' "$expected" >"$tmp/expected"
  else
    cp "$expected" "$tmp/expected"
  fi
  # shellcheck disable=SC2059  # the answers are a printf format on purpose
  printf "$answers" >"$tmp/answers"
  status=0
  bounded "$@" ${arguments[@]+"${arguments[@]}"} <"$tmp/answers" \
    >"$tmp/out" 2>"$tmp/err" || status=$?
  if ((status != 0)) || [[ -s $tmp/err ]] || ! cmp -s "$tmp/out" "$tmp/expected"; then
    failures=$((failures + 1))
    echo "arguments '${cases[i]}', answers '$answers': exit status $status," \
      "against ${cases[i + 2]}:"
    head -c 2000 "$tmp/err"
    diff <(od -c "$tmp/expected") <(od -c "$tmp/out") | head -n 10 || true
  fi
done
echo "$((${#cases[@]} / 3)) games played, $failures differ"
((failures == 0))
