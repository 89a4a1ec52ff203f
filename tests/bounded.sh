# bounded.sh: sourced by the test scripts that start programs, so that a
# program that never ends, or never stops writing, fails its test quickly
# and is not left running:
#   bounded COMMAND...   runs COMMAND (with the redirections given to the
#                        call) in a process group of its own, and returns
#                        its exit status. Past the run's time limit, or the
#                        script's own deadline, the whole group is killed,
#                        a line says so on the script's standard error, and
#                        the status is 124.
#   bounded_logged LOG COMMAND...
#                        runs COMMAND bounded, with no input and its output
#                        in the file LOG; where it fails, shows the end of
#                        LOG and what failed, and ends the script.
#   bounded_retry        true, after saying "retried: <sign>", where the
#                        last bounded command met one of Wine's own faults
#                        (see windows/wine), which no program of ours
#                        causes; the caller then runs that case once more
#                        from the start, with fresh input and output.
#                        False otherwise.
#   bounded_stop         kills every group that is still running; the
#                        scripts call it first in their EXIT trap. Where
#                        the script fails under Wine, it shows the end of
#                        Wine's server log (HANOI_WINE_LOG) too.
# Files that a run writes stop growing at bounded_kib KiB. The deadline is
# well below CTest's time limit for the script: CTest's time-out kills the
# script alone, and no clean-up of the script runs then.
# Settings, before a call: bounded_seconds (one run's limit, 60 by
# default), bounded_kib (16384).
bounded_seconds=${bounded_seconds:-60}
bounded_kib=${bounded_kib:-16384}
bounded_deadline=$((SECONDS + ${HANOI_TEST_DEADLINE:-100}))
bounded_running=()
# Where Wine's wrapper writes the sign of its own fault, for bounded_retry.
bounded_fault=$(mktemp)

bounded() {
  local limit=$((SECONDS + bounded_seconds)) pid status=0
  ((limit <= bounded_deadline)) || limit=$bounded_deadline
  # Job control gives the background job a process group of its own, whose
  # number is its process id.
  set -m
  # Its input is the caller's, said outright: in a subshell, where there
  # is no job control, bash would give a background job /dev/null.
  : >"$bounded_fault"
  (
    ulimit -f "$bounded_kib"
    HANOI_WINE_FAULT=$bounded_fault exec "$@"
  ) <&0 &
  pid=$!
  set +m
  bounded_running+=("$pid")
  while kill -0 "$pid" 2>/dev/null; do
    if ((SECONDS >= limit)); then
      kill -KILL -- "-$pid" 2>/dev/null || true
      echo "bounded: '$*' did not end in time; killed" >&2
      wait "$pid" 2>/dev/null || true
      status=124
      break
    fi
    sleep 0.02
  done
  if ((status == 0)); then
    wait "$pid" || status=$?
  fi
  # What the command started in its group ends with it.
  kill -KILL -- "-$pid" 2>/dev/null || true
  return "$status"
}

bounded_logged() {
  local log=$1
  shift
  if ! bounded "$@" </dev/null >"$log" 2>&1; then
    tail -n 30 "$log"
    echo "failed: $*"
    exit 1
  fi
}

bounded_retry() {
  [[ -s $bounded_fault ]] || return 1
  echo "retried: $(<"$bounded_fault")"
  : >"$bounded_fault"
}

bounded_stop() {
  local status=$? pid
  rm -f "$bounded_fault"
  # Under Wine, what Wine's server said, for a script that fails.
  if ((status != 0)) && [[ -s ${HANOI_WINE_LOG-} ]]; then
    echo "Wine's server said (the end of $HANOI_WINE_LOG):"
    tail -n 40 "$HANOI_WINE_LOG"
  fi
  for pid in ${bounded_running[@]+"${bounded_running[@]}"}; do
    kill -KILL -- "-$pid" 2>/dev/null || true
  done
}
