#!/usr/bin/env bash
# Plays whole games with the real program and compares each transcript,
# byte for byte, with the one in tests/data (or, for long ones, by a
# digest). On Windows (--windows) every line end is CR LF, and a Ctrl-Z
# byte ends the input, as the C runtime's text mode has it.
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

# Each case: the arguments ("-" for none; more than one apart by blanks),
# the answers (as printf takes them) and the expected transcript.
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
  --play '1\nab\n?\nbc\n0\n' played_one_then_zero.txt
  --play '1\r\nab\r\n?\r\nbc\r\n0\r\n' played_one_then_zero.txt
  --play '1\rab\r?\rbc\r0\r' played_one_then_zero.txt
  # Where either end is no terminal, --play --animate is --play, whatever
  # the order and whatever else is given beside it.
  '--play --animate' '1\nab\n?\nbc\n0\n' played_one_then_zero.txt
  '--animate --play --draw' '1\rab\r?\rbc\r0\r' played_one_then_zero.txt
  '--animate --speed=3 --play --animate' '1\r\nab\r\n?\r\nbc\r\n0\r\n' played_one_then_zero.txt
  # Megabytes long, so compared by the SHA-256 of the text with LF line
  # ends, as the draw tests (which check every picture against a model of
  # the pegs) see the program write it:
  #   printf '12\n0\n' | build/hanoi --draw | sha256sum
  --draw '12\n0\n' sha256:7ff791596a112bad15a18a9beade001b28523c7090726a319c3c858bd68c90f6
  # 13 disks: a line that says they are not drawn, then the moves.
  --draw '13\n0\n' sha256:91e0889957a983f0dd4b22b2cbf09cecbf9839787b9fb221a6756260814fe43c
  # Where standard output is no terminal, --animate writes what --draw
  # writes.
  --animate '2\n0\n' drawn_two_then_zero.txt
  --animate '12\n0\n' sha256:7ff791596a112bad15a18a9beade001b28523c7090726a319c3c858bd68c90f6
  --animate '13\n0\n' sha256:91e0889957a983f0dd4b22b2cbf09cecbf9839787b9fb221a6756260814fe43c
  # --explain: each move inside the smaller tower it belongs to, with
  # --draw's pictures beside --draw, and where standard output is no
  # terminal the same under --animate. Given twice, it is given.
  --explain '1\n' explained_one_then_end.txt
  --explain '3\n' explained_three_then_end.txt
  '--explain --draw' '2\n0\n' explained_drawn_two_then_zero.txt
  '--explain --animate' '2\n0\n' explained_drawn_two_then_zero.txt
  '--explain --explain --draw' '2\n0\n' explained_drawn_two_then_zero.txt
  # 13 disks: a line that says the recursion is not shown, then the moves;
  # with --draw, the line that says they are not drawn comes first.
  --explain '13\n0\n' sha256:d6defa3d4d8ffd9669fe82dcc2dd88dd174f60209020f52393c7de1f07f60302
  '--explain --draw' '13\n0\n' sha256:99b4aa069d7b781ee211fe0b11317cb106009864cd3a344b5890845184300e5b
  '--animate --explain' '13\n0\n' sha256:99b4aa069d7b781ee211fe0b11317cb106009864cd3a344b5890845184300e5b
)
if $windows; then
  cases+=(
    - '1\n\x1a2\n0\n' one_then_end.txt
    - '1 \x1a2\n0\n' one_then_end.txt
  )
fi

sha256() {
  if command -v sha256sum >/dev/null; then
    sha256sum | cut -d ' ' -f 1
  else
    shasum -a 256 | cut -d ' ' -f 1
  fi
}

failures=0
for ((i = 0; i < ${#cases[@]}; i += 3)); do
  arguments=() answers=${cases[i + 1]} expected=${cases[i + 2]}
  [[ ${cases[i]} == - ]] || read -ra arguments <<<"${cases[i]}"
  digest=
  if [[ $expected == sha256:* ]]; then
    digest=${expected#sha256:}
  elif $windows; then
    sed 's/$/\r/' "$data/$expected" >"$tmp/expected"
  else
    cp "$data/$expected" "$tmp/expected"
  fi
  for attempt in 1 2; do
    # shellcheck disable=SC2059  # the answers are a printf format on purpose
    printf "$answers" >"$tmp/answers"
    status=0
    bounded "$@" ${arguments[@]+"${arguments[@]}"} <"$tmp/answers" \
      >"$tmp/out" 2>"$tmp/err" || status=$?
    ((attempt == 1)) && bounded_retry || break
  done
  if [[ -n $digest ]]; then
    # The text with LF line ends, and what it is as the platform writes it.
    tr -d '\r' <"$tmp/out" >"$tmp/text"
    if [[ $(sha256 <"$tmp/text") == "$digest" ]]; then
      if $windows; then
        sed 's/$/\r/' "$tmp/text" >"$tmp/expected"
      else
        cp "$tmp/text" "$tmp/expected"
      fi
    else
      echo "the SHA-256 of the output is not $digest" >"$tmp/expected"
    fi
  fi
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
