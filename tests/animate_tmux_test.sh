#!/usr/bin/env bash
# --animate in a real terminal emulator: tmux, where an interactive bash
# with job control runs the program, driven by send-keys and read with
# capture-pane and display. A 3-disk animation from start to end, Ctrl-C
# in mid-move, Ctrl-Z then fg (the frame drawn whole, the time stopped
# not counted), and the window made too small and large again; after
# each, the terminal's modes (stty -g), the cursor and the alternate
# screen are as they were. Then q, a SIGTSTP that comes as the screen
# is left, and Ctrl-Z then bg then fg. Last, --explain: the panel below
# the keys line following the moves, and nothing of it left at the end.
# Usage: animate_tmux_test.sh TMUX HANOI
set -euo pipefail
tmux_program=$1
hanoi=$2
tmp=$(mktemp -d)
socket=$tmp/socket
tmux() { "$tmux_program" -S "$socket" "$@"; }
trap 'tmux kill-server 2>/dev/null || true; rm -rf "$tmp"' EXIT

width=100
height=30
source "$(dirname "$0")/tmux_pane.sh"

# "CURSOR ALTERNATE": 1 0 where the cursor shows on the ordinary screen.
screen_state() { tmux display -p '#{cursor_flag} #{alternate_on}'; }

# Runs hanoi with the arguments $@ in the shell, and answers 3 once it
# asks.
run=0
start() {
  run=$((run + 1))
  type_line "clear; stty -g >$tmp/before; $hanoi $*"
  wait_for 'initially on A\?$' || return 1
  type_line 3
}

# Checks what every way out must leave: exit status $1, the modes as they
# were, the cursor shown and the ordinary screen. (The status is asked
# for once the shell is back: after a SIGINT, bash would not go on with
# the rest of a command line.)
check_terminal() {
  wait_for_shell || return 1
  type_line "echo \"end $run: \$?\""
  wait_for "^end $run: $1\$" || return 1
  type_line "stty -g | cmp -s - $tmp/before && echo \"modes $run kept\""
  wait_for "^modes $run kept\$" || fail "run $run: the modes changed"
  [[ $(screen_state) == "1 0" ]] ||
    fail "run $run: cursor and alternate screen are $(screen_state)"
}

# 1. From start to end, in place.
start --animate --speed=8
wait_for '^Move 1 of 7: A to C$'
[[ $(screen_state) == "0 1" ]] || fail "the animation is not on the alternate screen"
wait_for '^Speed: 8 moves a second\. \+ faster, - slower, space pauses, q stops\.$'
wait_for '^Move [4-7] of 7: '
wait_for '^Moved 3 disks to C in 7 moves\.$'
pane=$(tmux capture-pane -p)
grep -qF '   |        |       ###' <<<"$pane" ||
  fail "the last picture is not on the ordinary screen"
grep -q '^Move ' <<<"$pane" && fail "a frame was left on the ordinary screen"
wait_for 'initially on A\?$'
type_line 0
check_terminal 0

# 2. Ctrl-C in mid-move ends it by SIGINT: status 130.
start --animate --speed=1
wait_for '^Move 1 of 7: A to C$'
sleep 0.4
tmux send-keys C-c
check_terminal 130

# 3. Ctrl-Z stops it with the terminal put back; fg draws the frame again
# whole, where it stood: the time it was stopped is not counted.
start --animate --speed=2
wait_for '^Move 1 of 7: A to C$'
tmux send-keys C-z
wait_for 'Stopped'
[[ $(screen_state) == "1 0" ]] || fail "stopped, the screen is $(screen_state)"
type_line "stty -g | cmp -s - $tmp/before && echo 'modes kept while stopped'"
wait_for '^modes kept while stopped$'
# Stopped long enough for every move left, were the time counted.
sleep 4
type_line fg
wait_for '^Speed: 2 moves a second\. \+ faster, - slower, space pauses, q stops\.$'
[[ $(screen_state) == "0 1" ]] || fail "after fg the screen is $(screen_state)"
pane=$(tmux capture-pane -p)
grep -qx '=========================' <<<"$pane" || fail "after fg, no base"
grep -qx '   A        B        C' <<<"$pane" || fail "after fg, no labels"
grep -q '#######' <<<"$pane" || fail "after fg, no largest disk"
grep -qE '^Move [1-6] of 7: ' <<<"$pane" ||
  fail "after fg, the moves of the time stopped were made"
tmux send-keys -l '++++++++'
wait_for '^Moved 3 disks to C in 7 moves\.$'
wait_for 'initially on A\?$'
type_line 0
check_terminal 0

# 4. Too small, then large enough: the move waits, and goes on.
start --animate --speed=2
wait_for '^Move 1 of 7: A to C$'
tmux resize-window -x 20 -y "$height"
wait_for '^The terminal is too$'
tmux resize-window -x "$width" -y "$height"
wait_for '^Move [1-7] of 7: '
tmux send-keys -l '++++++++'
wait_for '^Moved 3 disks to C in 7 moves\.$'
wait_for 'initially on A\?$'
type_line 0
check_terminal 0

# 5. q stops it.
start --animate --speed=1
wait_for '^Move 1 of 7: A to C$'
tmux send-keys q
wait_for '^Stopped after [01] of 7 moves\.$'
wait_for 'initially on A\?$'
type_line 0
check_terminal 0

# 6. A SIGTSTP after the loop's last wait: paused (no frame on its way),
# the output stopped with Ctrl-S, q ends the loop and holds the program in
# the write that leaves the screen; the signal comes then, and stops it
# once the output goes on and the terminal is put back. fg gives the
# closing lines.
start --animate --speed=1
wait_for '^Move 1 of 7: A to C$'
tmux send-keys Space
wait_for '^Move 1 of 7: A to C \(paused\)$'
shell=$(tmux display -p '#{pane_pid}')
program=$(ps -A -o pid= -o ppid= | awk -v shell="$shell" '$2 == shell { print $1 }')
tmux send-keys C-s q
# Held in write(2) to standard output, where /proc says (a system that
# keeps another's calls from this script, as Yama does, refuses the read
# itself); else a second.
tries=200
if read -r _ <"/proc/$program/syscall" 2>/dev/null; then
  until read -r _ fd _ <"/proc/$program/syscall" && [[ $fd == 0x1 ]]; do
    ((--tries)) || { fail "the program never wrote"; break; }
    sleep 0.1
  done
else
  sleep 1
fi
kill -TSTP "$program"
tmux send-keys C-q
wait_for '^\[1\]\+ +Stopped'
tmux capture-pane -p | grep -q '^Stopped after' &&
  fail "the program went on before it stopped"
type_line fg
wait_for '^Stopped after 0 of 7 moves\.$'
wait_for 'initially on A\?$'
type_line 0
check_terminal 0

# 7. Ctrl-Z, then bg: going on in the background, the program takes the
# terminal again and is stopped by it (SIGTTOU), while the shell edits its
# own line in modes of its own. After fg and the end, the modes are those
# from before the turn, not the shell's.
start --animate --speed=2
wait_for '^Move 1 of 7: A to C$'
tmux send-keys C-z
wait_for 'Stopped'
shell=$(tmux display -p '#{pane_pid}')
program=$(ps -A -o pid= -o ppid= | awk -v shell="$shell" '$2 == shell { print $1 }')
type_line bg
# Stopped again in the ioctl that sets its modes (16 on x86_64), where
# /proc says; else a second.
if [[ $(uname -m) == x86_64 ]] &&
  read -r _ <"/proc/$program/syscall" 2>/dev/null; then
  tries=200
  until read -r call _ <"/proc/$program/syscall" && [[ $call == 16 ]]; do
    ((--tries)) || { fail "the program was not stopped in the background"; break; }
    sleep 0.1
  done
else
  sleep 1
fi
type_line fg
wait_for '^Speed: 2 moves a second\. '
tmux send-keys -l '++++++++'
wait_for '^Moved 3 disks to C in 7 moves\.$'
wait_for 'initially on A\?$'
# At the next question, read from outside: the shell may put its own
# modes back once the program has ended.
stty -F "$(tmux display -p '#{pane_tty}')" -g | cmp -s - "$tmp/before" ||
  fail "run $run: at the next question the modes are not those from before"
type_line 0
check_terminal 0

# 8. --explain: the panel shows the path of move 1, then, paused later on,
# that of the move the status line names; at the end, nothing of it is
# left.
start --explain --animate --speed=2
wait_for '^Move 1 of 7: A to C$'
wait_for '^  Move 2 disks from A to B via C:$'
wait_for '^Move [4-7] of 7: '
tmux send-keys Space
wait_for ' \(paused\)$'
pane=$(tmux capture-pane -p)
move=$(sed -n 's/^Move \([1-7]\) of 7: .*/\1/p' <<<"$pane")
if ((move == 4)); then
  grep -qx '  A to C' <<<"$pane" || fail "no panel for move 4"
  grep -qx '    . to .' <<<"$pane" && fail "a longer path left for move 4"
else
  grep -qx '  Move 2 disks from B to C via A:' <<<"$pane" ||
    fail "no panel for move $move"
fi
tmux send-keys -l ' ++++++++'
wait_for '^Moved 3 disks to C in 7 moves\.$'
wait_for 'initially on A\?$'
tmux capture-pane -p | grep -q '^ *Move [0-9] disks' &&
  fail "the panel was left on the ordinary screen"
type_line 0
check_terminal 0

if ((failures)); then
  echo "$failures failures"
  exit 1
fi
echo "passed: 8 runs in tmux"
