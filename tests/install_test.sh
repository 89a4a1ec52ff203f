#!/usr/bin/env bash
# Installs the build into a temporary prefix (install) or packages it as a
# Debian package and unpacks that (package), then checks that the executable
# and the manual page are where they belong and that the executable plays a
# whole game: answer 2, then 0, compared byte for byte.
# Usage: install_test.sh install|package BUILD_DIR SOURCE_DIR
set -euo pipefail
mode=$1 build=$2 source=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

plays_a_game() {
  printf '2\n0\n' | "$1" >"$tmp/transcript"
  cmp "$tmp/transcript" "$source/tests/data/two_then_zero.txt"
}

case $mode in
  install)
    cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
    test -f "$tmp/prefix/share/man/man6/hanoi.6"
    plays_a_game "$tmp/prefix/bin/hanoi"
    ;;
  package)
    (cd "$tmp" && cpack -G DEB --config "$build/CPackConfig.cmake" \
      -B "$tmp/package" >/dev/null)
    deb=$(echo "$tmp"/package/*.deb)
    dpkg-deb -c "$deb" | awk '{ print $NF }' >"$tmp/contents"
    for file in ./usr/bin/hanoi ./usr/share/man/man6/hanoi.6; do
      grep -qx -- "$file" "$tmp/contents" || {
        echo "the package lacks $file; it holds:"
        cat "$tmp/contents"
        exit 1
      }
    done
    dpkg-deb -x "$deb" "$tmp/root"
    plays_a_game "$tmp/root/usr/bin/hanoi"
    ;;
  *)
    echo "usage: install_test.sh install|package BUILD_DIR SOURCE_DIR" >&2
    exit 2
    ;;
esac
