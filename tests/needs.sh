#!/usr/bin/env bash
# Runs a test that needs tools of its own, or skips it: exit status 77,
# which CTest counts as not run (SKIP_RETURN_CODE), with a line that names
# what is missing. Where HANOI_REQUIRE_TOOLS=1, as in continuous
# integration, a missing tool fails the test instead (exit status 1).
#   needs.sh TOOL... -- COMMAND...
# Each TOOL is a path as CMake's find_program() gave it (…-NOTFOUND, or
# empty, where it found none). A tool counts as there only where it is a
# regular file that may be run: one hidden under /dev/null counts as
# missing, as it does to CMake.
set -euo pipefail
missing=()
while (($#)) && [[ $1 != -- ]]; do
  [[ -f $1 && -x $1 ]] || missing+=("${1%-NOTFOUND}")
  shift
done
shift
if ((${#missing[@]})); then
  if [[ ${HANOI_REQUIRE_TOOLS-} == 1 ]]; then
    echo "not found: ${missing[*]}; this test needs it (HANOI_REQUIRE_TOOLS=1)"
    exit 1
  fi
  echo "not found: ${missing[*]}; this test is skipped"
  exit 77
fi
exec "$@"
