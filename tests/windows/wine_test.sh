#!/usr/bin/env bash
# Checks the test fixture's Wine server (see wine): once a program has run
# under it and 5 seconds have passed, by when a server that does not stay
# would have gone, the server is still the same process, and its marker
# PREFIX.server is still there.
# Usage: wine_test.sh PREFIX EMULATOR... PROGRAM
set -euo pipefail
prefix=$(realpath -m "$1")
shift
source "$(dirname "$0")/../bounded.sh"
trap bounded_stop EXIT
# The Wine server whose prefix is this one.
server() {
  local pid
  for pid in $(pgrep -x wineserver64; pgrep -x wineserver); do
    if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null |
      grep -qxF "WINEPREFIX=$prefix"; then
      echo "$pid"
    fi
  done
}
before=$(server)
if [[ -z $before || ! -f $prefix.server ]]; then
  echo "the fixture's server of $prefix is not up (pid '$before')"
  exit 1
fi
for attempt in 1 2; do
  bounded "$@" --version >/dev/null || true
  ((attempt == 1)) && bounded_retry || break
done
sleep 5
after=$(server)
if [[ $after != "$before" ]]; then
  echo "the server was process $before, and is now '$after'"
  exit 1
fi
if [[ ! -f $prefix.server ]]; then
  echo "the marker $prefix.server has gone"
  exit 1
fi
echo "the server $before stayed, with its marker"
