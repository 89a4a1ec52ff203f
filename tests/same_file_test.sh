#!/usr/bin/env bash
# Two files that have one inode number on two file systems are two files:
# with standard input on one and standard output on the other, the
# dialogue runs and is not refused as input that is its own output. The
# two are the first files of two fresh tmpfs mounts, in a user and mount
# namespace of the test's own; where the system allows no such namespace,
# the test is skipped (exit status 77).
# Usage: same_file_test.sh HANOI
set -euo pipefail
hanoi=$1
if ! unshare -Urm true 2>/dev/null; then
  echo "no user and mount namespace may be made here: this test is skipped"
  exit 77
fi
here=$(cd "$(dirname "$0")" && pwd)
exec unshare -Urm bash -c '
  set -euo pipefail
  hanoi=$1
  tmp=$(mktemp -d)
  source "$2/bounded.sh"
  trap "bounded_stop; umount \"\$tmp/a\" \"\$tmp/b\" 2>/dev/null; rm -rf \"\$tmp\"" EXIT
  mkdir "$tmp/a" "$tmp/b"
  mount -t tmpfs none "$tmp/a"
  mount -t tmpfs none "$tmp/b"
  printf "1\n0\n" >"$tmp/a/answers"
  : >"$tmp/b/moves"
  read -r dev_a ino_a < <(stat -c "%d %i" "$tmp/a/answers")
  read -r dev_b ino_b < <(stat -c "%d %i" "$tmp/b/moves")
  if [[ $ino_a != "$ino_b" || $dev_a == "$dev_b" ]]; then
    echo "the two files are not one inode number on two devices:" \
      "$dev_a:$ino_a and $dev_b:$ino_b"
    exit 1
  fi
  status=0
  bounded "$hanoi" <"$tmp/a/answers" >"$tmp/b/moves" 2>"$tmp/err" || status=$?
  if ((status != 0)) || ! grep -qx "A to C" "$tmp/b/moves"; then
    echo "refused or failed (status $status):"
    cat "$tmp/err"
    exit 1
  fi
  echo "inode $ino_a on devices $dev_a and $dev_b: two files, not refused"
' same_file "$hanoi" "$here"
