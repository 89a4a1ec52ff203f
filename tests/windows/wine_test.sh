#!/usr/bin/env bash
# Checks the test fixture's Wine server (see wine): once a program has run
# under it and 5 seconds have passed, by when a server that does not stay
# would have gone, the server is still the same process, and its marker
# PREFIX.server is still there. Then checks how the wrapper tells Wine's
# own words from the program's, with a stand-in for Wine that says what
# the real one says when it fails: Wine's lines leave standard error (the
# program's alone stay, byte for byte), the exit status stays, the run is
# logged, and the sign of Wine's own fault, and only that, is reported.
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

tmp=$(mktemp -d)
trap 'bounded_stop; rm -rf "$tmp"' EXIT
emulator=("${@:1:$#-1}")
mkdir "$tmp/bin"
cat >"$tmp/bin/wine64" <<'STAND_IN'
#!/usr/bin/env bash
printf '%s\n' "$WINE_SAYS" >&2
printf 'hanoi: the program\047s own words\r\n' >&2
exit 3
STAND_IN
chmod +x "$tmp/bin/wine64"
# The wrapper finds the server beside Wine: the real one.
real=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
ln -s "$(dirname "$real")/wineserver" "$tmp/bin/wineserver"
# stand_in WORDS: runs the wrapper with a Wine that says WORDS and fails.
stand_in() {
  local status=0
  : >"$tmp/fault"
  WINE_SAYS=$1 PATH="$tmp/bin:$PATH" HANOI_WINE_FAULT=$tmp/fault \
    "${emulator[@]}" stand-in.exe 2>"$tmp/err" || status=$?
  if ((status != 3)); then
    echo "the wrapper gave status $status for the program's 3"
    exit 1
  fi
  if ! printf 'hanoi: the program\047s own words\r\n' | cmp -s - "$tmp/err"; then
    echo "standard error was not the program's alone: $(od -c "$tmp/err" | head -n 4)"
    exit 1
  fi
}
unable='err:virtual:virtual_alloc_first_teb wine: failed to map the shared user data: c0000018'
stand_in "$unable"
if [[ $(<"$tmp/fault") != "wine: failed to map the shared user data: c0000018" ]]; then
  echo "Wine's fault was not reported: '$(<"$tmp/fault")'"
  exit 1
fi
grep -qF "status 3" "$prefix.runs.log" || { echo "the run was not logged"; exit 1; }
stand_in '0024:err:module:import_dll Library x.dll not found'
if [[ -s $tmp/fault ]]; then
  echo "a failure that is not Wine's own was reported as Wine's: $(<"$tmp/fault")"
  exit 1
fi
echo "Wine's words kept apart, and only its own fault reported"

