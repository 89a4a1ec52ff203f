#!/usr/bin/env bash
# A checkout made by a git that gives text files CR LF line ends
# (core.autocrlf=true, as Git for Windows is set up) holds every file as
# it was committed, byte for byte, and a script test runs there: the
# sources as they are here are committed into a repository of the test's
# own, cloned so, and compared. A script committed there with CR LF line
# ends is committed with LF.
# Usage: crlf_checkout_test.sh SOURCE_DIR PROGRAM
set -euo pipefail
source_dir=$1 program=$2
tmp=$(mktemp -d)
source "$(dirname "$0")/bounded.sh"
source "$(dirname "$0")/sources.sh"
trap 'bounded_stop; rm -rf "$tmp"' EXIT
# Only what the test says of line ends counts, not the configuration of
# whoever runs it.
export GIT_CONFIG_GLOBAL=/dev/null GIT_CONFIG_NOSYSTEM=1
unset GIT_CONFIG_COUNT GIT_CONFIG_PARAMETERS
committer=(-c user.name=test -c user.email=test@example.org)

copy_sources "$source_dir" "$tmp/origin"
git -C "$tmp/origin" init -q
git -C "$tmp/origin" add -A
git -C "$tmp/origin" "${committer[@]}" commit -qm sources
git clone -q -c core.autocrlf=true "$tmp/origin" "$tmp/clone"

if ! diff -r -q -x .git "$tmp/origin" "$tmp/clone" >"$tmp/differ"; then
  head -n 20 "$tmp/differ"
  echo "$(wc -l <"$tmp/differ") files of the checkout are not as committed"
  exit 1
fi
# needs.sh starts every test that needs a tool; the transcripts compare
# the program's output with the files of tests/data.
bounded_logged "$tmp/transcripts.log" bash "$tmp/clone/tests/needs.sh" -- \
  bash "$tmp/clone/tests/transcripts_test.sh" "$tmp/clone/tests/data" \
  "$program"

printf 'set -eu\r\necho written\r\n' >"$tmp/clone/tests/written_test.sh"
git -C "$tmp/clone" add tests/written_test.sh
if git -C "$tmp/clone" cat-file blob :tests/written_test.sh | grep -q $'\r'; then
  echo "a script written with CR LF line ends is committed with them"
  exit 1
fi
echo "$(git -C "$tmp/origin" ls-files | wc -l) files checked out as" \
  "committed, whatever core.autocrlf says; the scripts run there"
