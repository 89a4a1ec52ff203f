#!/usr/bin/env bash
# The game of --play --animate in a real terminal emulator: tmux, where an
# interactive bash with job control runs the program, driven by send-keys
# and read with capture-pane and display. A 2-disk game played with keys
# from start to end; one played with clicks sent as the bytes of SGR
# reports; a hint, refusals and q; a click made through an inner tmux client with the mouse on,
# which reports it to the game as a terminal does; Ctrl-C while a disk is
# carried; Ctrl-Z then fg with a disk lifted, and with keys typed while
# the program is stopped. After each, the terminal's modes (stty -g), the
# cursor, the alternate screen and the mouse reporting are as they were.
# Usage: game_tmux_test.sh TMUX HANOI
set -euo pipefail
tmux_program=$1
hanoi=$2
tmp=$(mktemp -d)
socket=$tmp/socket
inner_socket=$tmp/inner
tmux() { "$tmux_program" -S "$socket" "$@"; }
inner() { "$tmux_program" -S "$inner_socket" "$@"; }
trap 'tmux kill-server 2>/dev/null || true
  inner kill-server 2>/dev/null || true
  rm -rf "$tmp"' EXIT

width=100
height=30
source "$(dirname "$0")/tmux_pane.sh"

# "CURSOR ALTERNATE MOUSE": 1 0 0 where the cursor shows on the ordinary
# screen and no mouse event is reported.
screen_state() { tmux display -p '#{cursor_flag} #{alternate_on} #{mouse_any_flag}'; }

# Runs hanoi --play --animate with the arguments $@ in the shell, and
# answers 2 once it asks; then waits for the game's screen.
run=0
start() {
  run=$((run + 1))
  type_line "clear; stty -g >$tmp/before; $hanoi --play --animate $*"
  wait_for 'initially on A\?$' || return 1
  type_line 2
  wait_for '^Keys: a b c lift and set down; \? hint; q give up; \+ - speed ' ||
    return 1
  # On the alternate screen, with the mouse reported in SGR's form.
  [[ $(screen_state) == "0 1 1" ]] ||
    fail "run $run: in the game, cursor, alternate screen and mouse are $(screen_state)"
  [[ $(tmux display -p '#{mouse_sgr_flag}') == 1 ]] ||
    fail "run $run: the mouse is not reported in SGR's form"
}

# Checks what every way out must leave: exit status $1, the modes as they
# were, the cursor shown, the ordinary screen and no mouse reporting. (The
# status is asked for once the shell is back: after a SIGINT, bash would
# not go on with the rest of a command line.)
check_terminal() {
  wait_for_shell || return 1
  [[ $(screen_state) == "1 0 0" ]] ||
    fail "run $run: cursor, alternate screen and mouse are $(screen_state)"
  type_line "echo \"end $run: \$?\""
  wait_for "^end $run: $1\$" || return 1
  type_line "stty -g | cmp -s - $tmp/before && echo \"modes $run kept\""
  wait_for "^modes $run kept\$" || fail "run $run: the modes changed"
}

# The end of a 2-disk game solved in 3 moves, on the ordinary screen and
# with no frame of the game left there; then the next question, answered
# 0 to end the program.
solved_2='  |      |      |
  |      |     ###
  |      |    #####
===================
  A      B      C

Solved in 3 moves, the fewest there are.'
check_solved() {
  wait_for '^Solved in 3 moves, the fewest there are\.$' || return 1
  wait_for 'initially on A\?$' || return 1
  local pane
  pane=$(tmux capture-pane -p)
  [[ $pane == *"$solved_2"* ]] ||
    fail "run $run: the end's picture is not above the verdict"
  grep -qE '^(Move [0-9]+:|Keys:)' <<<"$pane" &&
    fail "run $run: a frame was left on the ordinary screen"
  [[ $(screen_state) == "1 0 0" ]] ||
    fail "run $run: at the next question, cursor, alternate screen and mouse are $(screen_state)"
  type_line 0
}

# The SGR report of the left button pressed, then released, at column $1
# and row $2 of the screen.
click() { printf '\e[<0;%d;%dM\e[<0;%d;%dm' "$1" "$2" "$1" "$2"; }

# 1. Played with keys from start to end: each key shown as it acts.
start
tmux send-keys a
wait_for '^Move 1: A to \?$'
wait_for '^ ###$'
tmux send-keys b
wait_for '^Move 2:$'
tmux send-keys -l ac
wait_for '^Move 3:$'
tmux send-keys -l bc
check_solved
check_terminal 0

# 2. Played with clicks, as SGR reports. With 2 disks, the fields of A, B
# and C are columns 1 to 5, 8 to 12 and 15 to 19, on rows 1 to 6: the
# first clicks, between A and B, are on no field; the next, on A's last
# column and B's first, carry the small disk to B.
start
tmux send-keys -l "$(click 6 3)$(click 7 4)$(click 5 6)$(click 8 1)"
wait_for '^Move 2:$'
wait_for '^#####   ###     \|$'
tmux send-keys -l "$(click 1 2)$(click 19 5)"
wait_for '^Move 3:$'
tmux send-keys -l "$(click 12 3)$(click 15 6)"
check_solved
check_terminal 0

# 3. A hint, refusals, and q with a disk lifted: each shown on the status
# line until the next key acts; q sets the disk back and gives up.
start
tmux send-keys '?'
wait_for '^Move 1: Hint: A to B \(3 moves to go\)$'
tmux send-keys b
wait_for '^Move 1: There is no disk on B\.$'
tmux send-keys -l aba
wait_for '^Move 2: A to \?$'
tmux send-keys b
wait_for '^Move 2: Disk 2 cannot go on disk 1\.$'
tmux send-keys '?'
wait_for '^Move 2: Hint: A to C \(2 moves to go\)$'
tmux capture-pane -p | grep -qx '#####' || fail "the refused disk is not lifted"
tmux send-keys q
wait_for '^Given up after 1 move\.$'
pane=$(tmux capture-pane -p)
[[ $pane == *'  |      |      |
  |      |      |
#####   ###     |
===================
  A      B      C

Given up after 1 move.'* ]] || fail "the picture of the position is not above the end"
grep -qE '^(Move [0-9]+:|Keys:)' <<<"$pane" &&
  fail "run $run: a frame was left on the ordinary screen"
wait_for 'initially on A\?$'
type_line 0
check_terminal 0

# 4. Ctrl-C while the disk is carried (a move takes a second at speed 1)
# ends it by SIGINT: status 130, with the mouse no longer reported.
start --speed=1
tmux send-keys -l ac
wait_for '^Move 1: A to C$'
tmux send-keys C-c
check_terminal 130

# 5. Ctrl-Z with a disk lifted stops the game with the terminal put back;
# fg draws the screen whole again, the disk lifted where it was. Stopped
# again, the keys typed while it is stopped (held by the terminal, the
# shell waiting) act once fg brings it back, and play it to its end.
start
tmux send-keys a
wait_for '^Move 1: A to \?$'
wait_for '^ ###$'
tmux send-keys C-z
wait_for 'Stopped'
[[ $(screen_state) == "1 0 0" ]] ||
  fail "stopped, cursor, alternate screen and mouse are $(screen_state)"
type_line "stty -g | cmp -s - $tmp/before && echo 'modes kept while stopped'"
wait_for '^modes kept while stopped$'
type_line "clear; fg"
wait_for '^Keys: a b c lift and set down; \? hint; q give up; \+ - speed '
[[ $(screen_state) == "0 1 1" ]] ||
  fail "after fg, cursor, alternate screen and mouse are $(screen_state)"
pane=$(tmux capture-pane -p)
grep -qx ' ###' <<<"$pane" || fail "after fg, the lifted disk is not over A"
grep -qx '  |      |      |' <<<"$pane" || fail "after fg, no empty top row"
grep -qx '#####    |      |' <<<"$pane" || fail "after fg, the large disk is not on A"
grep -qx '===================' <<<"$pane" || fail "after fg, no base"
grep -qx '  A      B      C' <<<"$pane" || fail "after fg, no labels"
grep -qx 'Move 1: A to ?' <<<"$pane" || fail "after fg, the status line is gone"
tmux send-keys C-z
wait_for_shell
wait_for 'Stopped'
type_line "clear; echo waiting; until [[ -e $tmp/go ]]; do sleep 0.1; done; fg"
# Typed once the shell has given the terminal its own modes back, and
# echoed by the terminal: held for the program.
wait_for '^waiting$'
tmux send-keys -l bacbc
wait_for '^bacbc$'
: >"$tmp/go"
check_solved
check_terminal 0

# 6. A click through an inner tmux client, with the mouse on, whose
# window is split so that the game's pane starts at the terminal's column
# 22. send-keys makes no mouse event of its own (-M passes on only the
# event of the binding it runs in): the outer pane is given the bytes
# that a terminal sends for a click, and the inner client reads them as
# one and reports it to the game at the pane's own column (the bytes
# passed on as they are would fall on no field).
inner -f /dev/null new-session -d -s game -x "$width" -y "$height" "$pane_shell"
inner set-option -g mouse on
game_pane=$(inner display -p -t game '#{pane_id}')
inner split-window -d -hb -l 20 -t "$game_pane" 'exec cat'
tmux respawn-pane -k "env -i PATH=/usr/bin:/bin TERM=screen $tmux_program -S $inner_socket attach -t game"
tries=200
until [[ $(tmux display -p '#{mouse_any_flag} #{mouse_sgr_flag}') == "1 1" ]]; do
  if ((--tries == 0)); then
    fail "the inner tmux client never asked for the mouse"
    break
  fi
  sleep 0.1
done
[[ $(inner display -p -t "$game_pane" '#{pane_left}') == 21 ]] ||
  fail "the game's pane is not at column 22"
inner_wait_for() {
  local tries=200
  until inner capture-pane -p -t "$game_pane" | grep -qE -- "$1"; do
    if ((--tries == 0)); then
      fail "the inner pane never showed /$1/"
      inner capture-pane -p -t "$game_pane"
      return 1
    fi
    sleep 0.1
  done
}
inner_type_line() {
  inner send-keys -t "$game_pane" -l -- "$1"
  inner send-keys -t "$game_pane" Enter
}
run=$((run + 1))
inner_type_line "$hanoi --play --animate"
inner_wait_for 'initially on A\?$'
inner_type_line 2
inner_wait_for '^Keys: a b c '
# A's field at the pane's column 3 is the terminal's column 24.
tmux send-keys -l "$(click 24 4)"
inner_wait_for '^Move 1: A to \?$'
inner send-keys -t "$game_pane" -l bacbc
inner_wait_for '^Solved in 3 moves, the fewest there are\.$'
inner_wait_for 'initially on A\?$'
inner_type_line 0
inner_type_line "echo \"end $run: \$?\""
inner_wait_for "^end $run: 0\$"
[[ $(inner display -p -t "$game_pane" '#{mouse_any_flag}') == 0 ]] ||
  fail "run $run: the inner pane still reports the mouse"
inner kill-server

if ((failures)); then
  echo "$failures failures"
  exit 1
fi
echo "passed: $run runs in tmux"
