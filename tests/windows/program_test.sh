#!/usr/bin/env bash
# Checks the Windows program, hanoi.exe, from outside, as a user's shell
# would run it:
#   failures  a write to a full device or to a pipe whose reader has gone,
#             and a read of a standard input that is not there, end the
#             program with exit status 1 and a message that names the
#             cause.
#   same-file standard input that is standard output (one file, or one
#             pipe) is refused with status 1, writing nothing; two files,
#             NUL on both sides and two pipes are not.
#   console   an unexpected argument shows as typed on a console, in
#             UTF-16, whatever the console's code page, and the message
#             keeps its closing line end.
# Usage: program_test.sh failures|same-file|console COMMAND...
#   COMMAND is how to start the program (under Wine, say).
set -euo pipefail
mode=$1
shift
tmp=$(mktemp -d)
source "$(dirname "$0")/../bounded.sh"
trap 'bounded_stop; rm -rf "$tmp"' EXIT

# Fails with a message unless file $1 holds exactly the text $2.
expect_file() {
  if ! printf '%s' "$2" | cmp -s - "$1"; then
    echo "expected $(printf '%s' "$2" | od -c | head -n 5)"
    echo "got      $(od -c "$1" | head -n 5)"
    exit 1
  fi
}

case $mode in
  failures)
    # A full device.
    if [[ -w /dev/full ]]; then
      for attempt in 1 2; do
        status=0
        echo 30 | bounded "$@" >/dev/full 2>"$tmp/err" || status=$?
        ((attempt == 1)) && bounded_retry || break
      done
      ((status == 1)) || { echo "exit status $status on /dev/full"; exit 1; }
      expect_file "$tmp/err" \
        $'hanoi: cannot write to standard output: No space left on device\r\n'
    else
      echo "this system has no /dev/full: that case is left out"
    fi
    # A reader that takes the first line and goes: there is no SIGPIPE, so
    # the next write fails, and the message says why.
    for attempt in 1 2; do
      echo 30 | {
        bounded "$@" 2>"$tmp/err" && echo 0 >"$tmp/status" || echo "$?" >"$tmp/status"
      } | head -n 1 >/dev/null
      ((attempt == 1)) && bounded_retry || break
    done
    status=$(<"$tmp/status")
    ((status == 1)) || { echo "exit status $status with the reader gone"; exit 1; }
    expect_file "$tmp/err" \
      $'hanoi: cannot write to standard output: Broken pipe\r\n'
    # No standard input at all: the first read fails, and says why, in the
    # words of the system (Wine gives the program a handle that fails as
    # an invalid function, which the C runtime reports as EINVAL).
    for attempt in 1 2; do
      status=0
      bounded "$@" <&- >"$tmp/out" 2>"$tmp/err" || status=$?
      ((attempt == 1)) && bounded_retry || break
    done
    ((status == 1)) || { echo "exit status $status with no input"; exit 1; }
    if ! grep -q $'^hanoi: cannot read standard input: [^\r]*\r$' "$tmp/err" ||
      (($(wc -l <"$tmp/err") != 1)); then
      echo "with no input, standard error holds: $(od -c "$tmp/err")"
      exit 1
    fi
    ;;
  same-file)
    # Standard input that is standard output: refused before anything is
    # written, the file left as the shell left it.
    refused=$'hanoi: standard input is standard output\r\n'
    for arrangement in '< f >> f' '< f > f' '< f 1<> f' '<> f >&0'; do
      for attempt in 1 2; do
        printf '2\n0\n' >"$tmp/f"
        status=0
        (cd "$tmp" && eval "bounded \"\$@\" $arrangement" 2>"$tmp/err") ||
          status=$?
        ((attempt == 1)) && bounded_retry || break
      done
      left=$'2\n0\n'
      [[ $arrangement == '< f > f' ]] && left=
      ((status == 1)) || { echo "exit status $status for $arrangement"; exit 1; }
      expect_file "$tmp/err" "$refused"
      expect_file "$tmp/f" "$left"
    done
    # One pipe on both sides: a FIFO opened on both.
    mkfifo "$tmp/fifo"
    for attempt in 1 2; do
      status=0
      bounded "$@" <>"$tmp/fifo" >&0 2>"$tmp/err" || status=$?
      ((attempt == 1)) && bounded_retry || break
    done
    ((status == 1)) || { echo "exit status $status on one pipe"; exit 1; }
    expect_file "$tmp/err" "$refused"
    # Not refused: two files, NUL on both sides, two pipes.
    printf '1\n0\n' >"$tmp/answers"
    for attempt in 1 2; do
      status=0
      bounded "$@" <"$tmp/answers" >"$tmp/out" || status=$?
      ((attempt == 1)) && bounded_retry || break
    done
    ((status == 0)) && grep -q '^A to C' "$tmp/out" ||
      { echo "two files were refused (status $status)"; exit 1; }
    for attempt in 1 2; do
      status=0
      bounded "$@" </dev/null >/dev/null || status=$?
      ((attempt == 1)) && bounded_retry || break
    done
    ((status == 0)) || { echo "NUL was refused (status $status)"; exit 1; }
    for attempt in 1 2; do
      printf '1\n0\n' | bounded "$@" | cat >"$tmp/out" || true
      ((attempt == 1)) && bounded_retry || break
    done
    grep -q '^A to C' "$tmp/out" || { echo "two pipes were refused"; exit 1; }
    ;;
  console)
    # Standard error a console (Wine makes one of a pseudo-terminal; the
    # program's standard output is NUL, so that the console is standard
    # error's): the characters show as themselves, whatever the console's
    # code page, a long message's too, whose buffer ends cut a character,
    # and the message ends with its line end. (Wine's console shows a
    # character outside the Basic Multilingual Plane as two U+FFFD, so
    # only characters inside it are tried.)
    if ! command -v script >/dev/null; then
      echo "script (util-linux) not found: this case is left out"
      exit 0
    fi
    long=$(for ((i = 100; i < 500; i++)); do printf '\xc3\xa9%d' "$i"; done)
    for argument in $'d\xc3\xa9j\xc3\xa0' $'\xe6\x97\xa5\xe6\x9c\xac' "$long"; do
      printf -v command '%q ' "$@" "$argument"
      command+='>/dev/null'
      for attempt in 1 2; do
        LC_ALL=C.UTF-8 bounded script -q -e -c "$command" /dev/null \
          </dev/null >"$tmp/screen" 2>&1 || true
        # On a terminal Wine's words are on the screen: its sign of a
        # process it could not start means that case runs once more.
        sign='wine: failed to map the shared user data: c0000018'
        ((attempt == 1)) && grep -qF "$sign" "$tmp/screen" || break
        echo "retried: $sign"
      done
      # Wine's console draws what is written to it, hiding the cursor
      # while it does; bytes that reach the terminal through a pipe bring
      # no such sequence.
      if ! grep -qF $'\x1b[?25l' "$tmp/screen"; then
        echo "standard error was no console: the screen shows no drawing of one:"
        od -c "$tmp/screen" | head -n 8
        exit 1
      fi
      # What the terminal shows, without the console's own sequences, a
      # line that it drew again after a CR as it stands at the end.
      sed $'s/\x1b\\[[0-9;?]*[A-Za-z]//g' "$tmp/screen" |
        sed -e $'s/\r*$//' -e $'s/.*\r//' >"$tmp/lines"
      # The lines joined, where the console broke a long one.
      tr -d '\n' <"$tmp/lines" >"$tmp/shown"
      if ! grep -qF "unexpected argument '$argument'" "$tmp/shown"; then
        echo "on a console, '${argument:0:20}' showed as:"
        od -c "$tmp/screen" | head -n 8
        exit 1
      fi
      # The message's last line, ended: the console got its last byte.
      if [[ $(tail -n 1 "$tmp/lines") != "Try 'hanoi --help' for more information." ||
        -n $(tail -c 1 "$tmp/lines") ]]; then
        echo "on a console, the message ended otherwise:"
        od -c "$tmp/screen" | tail -n 4
        exit 1
      fi
    done
    ;;
  *)
    echo "usage: see the head of $0" >&2
    exit 2
    ;;
esac
echo "$mode: as expected"
