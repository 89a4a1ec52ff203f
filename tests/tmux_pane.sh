# tmux_pane.sh: sourced by the tests that run the program in tmux, once
# they have defined tmux() (the tmux program on a socket of their own)
# and set width and height: starts the session, whose one pane runs an
# interactive bash with job control and a bare environment (pane_shell,
# for a pane of another session), and gives
#   fail TEXT...       says TEXT and shows the pane; counts in failures;
#   wait_for REGEX     waits until a line of the pane matches the extended
#                      regular expression, for 20 s at most (fails
#                      otherwise);
#   type_line TEXT     types TEXT, as it stands, and Enter;
#   wait_for_shell     waits until the pane's shell is in the foreground
#                      again, for 20 s at most (fails otherwise).
pane_shell="env -i PATH=/usr/bin:/bin TERM=screen PS1='$ ' bash --norc --noprofile -i"
tmux -f /dev/null new-session -d -x "$width" -y "$height" "$pane_shell"
tmux set-option -g window-size manual

failures=0
fail() {
  echo "FAILED: $*"
  echo "--- the pane:"
  tmux capture-pane -p
  failures=$((failures + 1))
}

wait_for() {
  local tries=200
  until tmux capture-pane -p | grep -qE -- "$1"; do
    if ((--tries == 0)); then
      fail "the pane never showed /$1/"
      return 1
    fi
    sleep 0.1
  done
}

type_line() { tmux send-keys -l -- "$1"; tmux send-keys Enter; }

wait_for_shell() {
  local tries=200
  until [[ $(tmux display -p '#{pane_current_command}') == bash ]]; do
    if ((--tries == 0)); then
      fail "the shell never came back"
      return 1
    fi
    sleep 0.1
  done
}
