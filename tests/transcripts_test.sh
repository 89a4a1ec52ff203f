#!/usr/bin/env bash
# Plays whole games with the real program and compares each transcript,
# byte for byte, with the one in tests/data. On Windows (--windows) every
# line end is CR LF, and a Ctrl-Z byte ends the input, as the C runtime's
# text mode has it.
# Each game is bounded: a program that never stops writing is stopped at
# 16 MiB of output, and one that never ends after 60 s, so that a failure
# stays small and quick.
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
largest_output_kib=16384
time_limit_tenths=600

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

# Plays one game: "$@" with $tmp/answers on standard input, within the
# bounds. Returns the program's exit status.
play() {
  (
    ulimit -f "$largest_output_kib"
    exec "$@"
  ) <"$tmp/answers" >"$tmp/out" 2>"$tmp/err" &
  local pid=$! tenths
  # A plain loop rather than timeout(1), which macOS does not have.
  for ((tenths = 0; tenths < time_limit_tenths; tenths++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid" 2>/dev/null || true
    echo "did not end within $((time_limit_tenths / 10)) s" >>"$tmp/err"
  fi
  wait "$pid"
}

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
  play "$@" ${arguments[@]+"${arguments[@]}"} || status=$?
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
