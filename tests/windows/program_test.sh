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
#   animate   --animate on a console, keys typed as a user types them:
#             a key acts once, q stops the turn, the console's input is
#             put back for the next question (what is typed there shows),
#             and Ctrl-C ends the program as Ctrl-C ends a console program,
#             the screen left first.
# Usage: program_test.sh failures|same-file|console|animate COMMAND...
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
  animate)
    # script (util-linux) gives the program a pseudo-terminal, of which
    # Wine makes a console; what is written to script's input arrives as
    # key events. Each key is sent once the screen shows what it answers.
    if ! command -v script >/dev/null; then
      echo "script (util-linux) not found: this case is left out"
      exit 0
    fi
    # The screen as text: Wine's console breaks what it passes on into
    # lines of its own width, inside a sequence too, so the line ends go
    # first and then the sequences, but for those that take the alternate
    # screen and leave it, which show as <take> and <leave>. (The console
    # also writes again some of what it has just written, so nothing is
    # counted.)
    shown() {
      tr -d '\r\n' <"$tmp/screen" | sed -e $'s/\x1b\\[?1049h/<take>/g' \
        -e $'s/\x1b\\[?1049l/<leave>/g' -e $'s/\x1b\\[[0-9;?]*[A-Za-z]//g'
    }
    # Waits until the screen shows the text $2 at least $1 times (at most
    # 600 looks, some 30 s, less than the run's limit), and says so where
    # it never does.
    wait_for() {
      local looks
      for ((looks = 0; looks < 600; looks++)); do
        (($(shown | grep -oF -- "$2" | wc -l) >= $1)) && return 0
        sleep 0.05
      done
      echo "the screen never showed '$2' $1 times" >"$tmp/waited"
      return 1
    }
    # Waits until Wine's console has made the terminal raw (at most 600
    # looks, as above). It does so only as the program first reads, after
    # the question is on the screen; before that, the terminal's own line
    # discipline would turn the CR typed into a line feed, which is no
    # Enter key, and the question would wait for ever.
    wait_for_raw() {
      local looks
      for ((looks = 0; looks < 600; looks++)); do
        [[ -s $tmp/tty ]] && stty -F "$(<"$tmp/tty")" -a 2>/dev/null |
          grep -qw -- -icanon && return 0
        sleep 0.05
      done
      echo "the terminal was never made raw" >"$tmp/waited"
      return 1
    }
    # One run of the case; its faults are left in problems.
    play_once() {
      rm -f "$tmp/keys" "$tmp/waited" "$tmp/tty"
      mkfifo "$tmp/keys"
      exec 3<>"$tmp/keys"
      : >"$tmp/screen"
      # The user: 3 disks, + once at the first move, q once the speed shows
      # doubled, 4 disks at the next question, Ctrl-C at their first move
      # (15 s before that turn would end by itself).
      (
        wait_for 1 'initially on A?' && wait_for_raw &&
          printf '3\r' >&3 &&
          wait_for 1 'Move 1 of 7' && printf '+' >&3 &&
          wait_for 1 'Speed: 2 moves' && printf 'q' >&3 &&
          wait_for 2 'initially on A?' && printf '4\r' >&3 &&
          wait_for 1 'Move 1 of 15' && printf '\003' >&3
      ) &
      user=$!
      printf -v command 'tty >%q; exec %s' "$tmp/tty" \
        "$(printf '%q ' "$@" --animate --speed=1)"
      status=0
      bounded_seconds=40
      LC_ALL=C.UTF-8 bounded script -q -e -c "$command" /dev/null \
        <&3 >"$tmp/screen" 2>&1 || status=$?
      kill "$user" 2>/dev/null || true
      wait "$user" 2>/dev/null || true
      exec 3>&-
      text=$(shown)
      problems=()
      [[ ! -s $tmp/waited ]] || problems+=("$(<"$tmp/waited")")
      # STATUS_CONTROL_C_EXIT, 0xC000013A, of which a POSIX status keeps the
      # low byte.
      ((status == 0x3a)) || problems+=("exit status $status, not 58 (Ctrl-C)")
      [[ $text != *'Speed: 4 moves'* ]] || problems+=("+ acted twice")
      [[ $text == *'<take>'*'Move 1 of 7'*'<leave>'*'Stopped after'*'initially on A?'* ]] ||
        problems+=("q did not stop the first turn, the screen left first")
      [[ $text != *'Moved '* ]] || problems+=("a turn went on to its end")
      [[ $text =~ 'initially on A?'' '?4 ]] ||
        problems+=("the answer typed after the turn did not show")
      [[ ${text##*<take>} == *'Move 1 of 15'*'<leave>'* ]] ||
        problems+=("Ctrl-C did not leave the alternate screen first")
    }
    # Wine fails in two ways of its own here, which no program of ours
    # causes, and then the case runs once more: a process it could not
    # start (its sign on the screen, which stays empty otherwise), and a
    # process that the terminal's SIGINT for Ctrl-C (Wine's console leaves
    # ISIG on) kills outright, status 130, after the program has done all
    # it had to, the screen left included.
    for attempt in 1 2; do
      play_once "$@"
      ((attempt == 1)) || break
      if grep -qF 'failed to map the shared user data' "$tmp/screen"; then
        echo "retried: Wine could not start the program"
      elif [[ ${problems[*]} == "exit status 130, not 58 (Ctrl-C)" ]]; then
        echo "retried: Wine's process was killed by SIGINT"
      else
        break
      fi
    done
    if ((${#problems[@]} > 0)); then
      printf '%s\n' "${problems[@]}"
      echo "the screen showed (its end):"
      tail -c 600 "$tmp/screen" | od -c | tail -n 12
      exit 1
    fi
    ;;
  *)
    echo "usage: see the head of $0" >&2
    exit 2
    ;;
esac
echo "$mode: as expected"
