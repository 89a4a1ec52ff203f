#!/usr/bin/env bash
# Runs every example the documents show and compares what it prints with
# what they say it prints:
#   readme  the ```console blocks of README.md;
#   man     the EXAMPLES section of the manual page, as mandoc renders it.
# Each output line loses only the indent of its block ("```" in the README,
# its "$" line in the manual page), so that the blanks a line of output
# begins with are checked too.
# An example is a line "$ COMMAND" and the lines of output that follow it,
# up to the next "$ " line or the end of the block; a lone "$" ends it too.
# Commands run in one scratch folder per document, in which build/hanoi is
# the program under test, which is also first on the PATH as hanoi. Where
# the output shows an answer typed after the program's question, that
# answer is sent on standard input, and the line end that the terminal
# echoed is not expected from the program; otherwise standard input is
# empty. Every example is bounded (see bounded.sh).
# Usage: examples_test.sh readme|man HANOI SOURCE_DIR [MAN_PAGE]
set -euo pipefail
mode=$1 hanoi=$2 source=$3
tmp=$(mktemp -d)
source "$(dirname "$0")/bounded.sh"
trap 'bounded_stop; rm -rf "$tmp"' EXIT
mkdir "$tmp/build" "$tmp/run"
ln -s "$(cd "$(dirname "$hanoi")" && pwd)/$(basename "$hanoi")" "$tmp/build/hanoi"
ln -s ../build "$tmp/run/build"
prompt='What is the number of disks initially on A? '

# The examples, as lines: "$ ..." commands, their output, and "--" between
# blocks.
case $mode in
  readme)
    awk '/^ *```console$/ { inside = 1; indent = index($0, "`") - 1; next }
         inside && /^ *```$/ { inside = 0; print "--"; next }
         inside { print substr($0, indent + 1) }' "$source/README.md"
    ;;
  man)
    # mandoc makes bold and underline by overstriking: a character, a
    # backspace, and the character again. The backspace is made by printf,
    # since sed has no portable way to write one.
    backspace=$(printf '\b')
    mandoc -T ascii -O width=200 "$4" | sed "s/.$backspace//g" |
      awk '/^[A-Z]/ { inside = $0 == "EXAMPLES"; next }
           inside && /^ *\$/ {
             match($0, /^ */); indent = RLENGTH
             print substr($0, indent + 1); shown = 1; next
           }
           inside && shown && /^ *$/ { print "--"; shown = 0; next }
           inside && shown {
             match($0, /^ */)
             print substr($0, (RLENGTH < indent ? RLENGTH : indent) + 1)
           }
           END { if (shown) print "--" }'
    ;;
  *)
    echo "usage: examples_test.sh readme|man HANOI SOURCE_DIR [MAN_PAGE]" >&2
    exit 2
    ;;
esac >"$tmp/examples"

failures=0 examples=0
# Runs the example gathered so far, if there is one.
run_example() {
  [[ -n ${command-} ]] || return 0
  examples=$((examples + 1))
  cd "$tmp/run"
  PATH="$tmp/build:$PATH" bounded bash -c "$command" \
    <"$tmp/input" >"$tmp/actual" 2>&1 || true
  if ! cmp -s "$tmp/actual" "$tmp/expected"; then
    failures=$((failures + 1))
    echo "The example \`$command\` printed something else than shown:"
    diff "$tmp/expected" "$tmp/actual" | head -n 20 || true
  fi
  unset command
}
start_example() {
  command=$1
  : >"$tmp/input"
  : >"$tmp/expected"
}
while IFS= read -r line; do
  if [[ $line == '--' || $line == '$' ]]; then
    run_example
  elif [[ $line == '$ '* ]]; then
    run_example
    start_example "${line#\$ }"
  elif [[ -n ${command-} ]]; then
    if [[ $line == "$prompt"?* ]]; then
      printf '%s\n' "${line#"$prompt"}" >>"$tmp/input"
      printf '%s' "$prompt" >>"$tmp/expected"
    else
      printf '%s\n' "$line" >>"$tmp/expected"
    fi
  fi
done <"$tmp/examples"
run_example

echo "$examples examples run, $failures printed something else"
((examples > 0 && failures == 0))
