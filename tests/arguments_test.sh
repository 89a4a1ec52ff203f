#!/usr/bin/env bash
# Runs the real program with arguments, as a user's shell would, and
# checks the exit status and both streams, byte for byte: the help in
# tests/data/help.txt, the version with the copyright line of LICENSE, and
# the usage error of an unexpected argument, a long one included, and
# the rows of data/arguments.txt (--speed and --), which the program's own
# tests read too. On Windows (--windows) every line end is CR LF, on
# standard error too.
# Usage: arguments_test.sh [--windows] VERSION SOURCE_DIR COMMAND...
#   COMMAND is how to start the program (under Wine, say).
set -euo pipefail
windows=false
if [[ $1 == --windows ]]; then
  windows=true
  shift
fi
version=$1 source=$2
shift 2
data=$source/tests/data
tmp=$(mktemp -d)
source "$(dirname "$0")/bounded.sh"
trap 'bounded_stop; rm -rf "$tmp"' EXIT

# Writes the text $1 as the program writes it on this platform.
as_written() {
  if $windows; then
    printf '%s\n' "$1" | sed 's/$/\r/'
  else
    printf '%s\n' "$1"
  fi
}

# Writes the transcript in the file $1 as the program writes it here.
transcript_as_written() {
  if $windows; then
    sed 's/$/\r/' "$1"
  else
    cat "$1"
  fi
}

# The usage error for an unexpected argument $1.
unexpected() {
  as_written "hanoi: unexpected argument '$1'
Try 'hanoi --help' for more information."
}

long=$(printf '%01000d' 0)
failures=0 runs=0 row=
# Runs the program with the arguments after the first three, and compares
# with exit status $1, standard output $2 and standard error $3 (files).
expect() {
  local status=$1 out=$2 err=$3 got=0
  shift 3
  runs=$((runs + 1))
  for attempt in 1 2; do
    got=0
    bounded "$@" <"$tmp/answers" >"$tmp/out" 2>"$tmp/err" || got=$?
    ((attempt == 1)) && bounded_retry || break
  done
  if ((got != status)) || ! cmp -s "$tmp/out" "$out" ||
    ! cmp -s "$tmp/err" "$err"; then
    failures=$((failures + 1))
    echo "arguments '${*: -1}'${row:+ (row $row)}: exit status $got" \
      "(expected $status)"
    diff <(od -c "$out") <(od -c "$tmp/out") | head -n 6 || true
    diff <(od -c "$err") <(od -c "$tmp/err") | head -n 6 || true
  fi
}

: >"$tmp/empty"
# The answers on standard input: a dialogue plays them, and an argument
# that is answered leaves them unread.
printf '2\n0\n' >"$tmp/answers"
transcript_as_written "$data/two_then_zero.txt" >"$tmp/game"
transcript_as_written "$data/drawn_two_then_zero.txt" >"$tmp/drawn"
as_written "$(<"$data/help.txt")" >"$tmp/help"
as_written "hanoi $version
$(grep -m 1 '^Copyright (c) ' "$source/LICENSE")
License MIT: the MIT License <https://opensource.org/licenses/MIT>.
This is free software: you are free to change and redistribute it.
There is NO WARRANTY, to the extent permitted by law." >"$tmp/version"
unexpected -h >"$tmp/dash_h"
unexpected extra >"$tmp/extra"
unexpected "$long" >"$tmp/long"

expect 0 "$tmp/help" "$tmp/empty" "$@" --help
expect 0 "$tmp/version" "$tmp/empty" "$@" --version
expect 0 "$tmp/version" "$tmp/empty" "$@" --version --help
expect 2 "$tmp/empty" "$tmp/dash_h" "$@" -h
expect 2 "$tmp/empty" "$tmp/extra" "$@" --help extra
expect 2 "$tmp/empty" "$tmp/long" "$@" "$long"
# The rows of data/arguments.txt, each argument a field of its own (a
# field ends at each tab, so an empty last one is an empty argument).
tab=$'\t'
while IFS= read -r line; do
  [[ -z $line || $line == '#'* ]] && continue
  fields=()
  rest=$line$tab
  while [[ -n $rest ]]; do
    fields+=("${rest%%"$tab"*}")
    rest=${rest#*"$tab"}
  done
  row=${fields[0]} status=${fields[1]} out=${fields[2]} err=${fields[3]}
  arguments=()
  for field in "${fields[@]:4}"; do
    printf -v argument '%b' "$field"
    arguments+=("$argument")
  done
  # Standard output as the table names it, which is the name of its file
  # here: help, version, game, drawn, or empty for "-".
  if [[ $out == - ]]; then
    out=empty
  fi
  if [[ $err == - ]]; then
    : >"$tmp/row_err"
  elif ((status == 2)); then
    as_written "$(printf '%b' "$err")
Try 'hanoi --help' for more information." >"$tmp/row_err"
  else
    as_written "$(printf '%b' "$err")" >"$tmp/row_err"
  fi
  expect "$status" "$tmp/$out" "$tmp/row_err" "$@" "${arguments[@]}"
done <"$data/arguments.txt"
row=
# Shown so that C reads them back: every argument of valid UTF-8 in the
# table data/echoed_utf8.txt (its fields written in printf's %b escapes),
# which the program's own tests read too. Under Wine the arguments arrive
# as the locale's characters, here UTF-8, and the program gets them whole
# in UTF-16.
if $windows; then
  export LC_ALL=C.UTF-8
fi
while IFS=$'\t' read -r name argument shown; do
  [[ -z $name || $name == '#'* ]] && continue
  printf '%b' "$shown" >"$tmp/shown_text"
  unexpected "$(<"$tmp/shown_text")" >"$tmp/shown"
  expect 2 "$tmp/empty" "$tmp/shown" "$@" "$(printf '%b' "$argument")"
done <"$data/echoed_utf8.txt"
echo "$runs runs, $failures differ"
((failures == 0))
