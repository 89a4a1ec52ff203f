#!/usr/bin/env bash
# Checks what installing and packaging the build produce:
#   install  installs into a temporary prefix;
#   package  packages it as a Debian package and unpacks that;
#   lintian  packages it and runs lintian on the package, which must report
#            no error, no warning and no hardening tag.
# install and package check that every file is where it belongs and that
# the executable plays a whole game: answer 2, then 0, compared byte for
# byte.
# Usage: install_test.sh install|package|lintian BUILD_DIR SOURCE_DIR
#          [BINDIR MANDIR DOCDIR]
#   The folders are where the build installs, under the prefix, as CMake's
#   GNUInstallDirs chose them for this system (install only).
set -euo pipefail
mode=$1 build=$2 source=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

plays_a_game() {
  printf '2\n0\n' | "$1" >"$tmp/transcript"
  cmp "$tmp/transcript" "$source/tests/data/two_then_zero.txt"
}

# Fails unless every file named after the first argument is in the list of
# files that it names.
holds() {
  local list=$1
  shift
  for file; do
    grep -qx -- "$file" "$list" || {
      echo "$file is missing; there are:"
      cat "$list"
      exit 1
    }
  done
}

make_package() {
  (cd "$tmp" && cpack -G DEB --config "$build/CPackConfig.cmake" \
    -B "$tmp/package" >/dev/null)
  echo "$tmp"/package/*.deb
}

case $mode in
  install)
    cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
    (cd "$tmp/prefix" && find . -type f) >"$tmp/contents"
    bindir=$4 mandir=$5 docdir=$6
    holds "$tmp/contents" "./$bindir/hanoi" "./$mandir/man6/hanoi.6.gz" \
      "./$docdir/changelog.gz" "./$docdir/LICENSE"
    plays_a_game "$tmp/prefix/$bindir/hanoi"
    ;;
  package)
    deb=$(make_package)
    dpkg-deb -c "$deb" | awk '{ print $NF }' >"$tmp/contents"
    holds "$tmp/contents" ./usr/games/hanoi ./usr/share/man/man6/hanoi.6.gz \
      ./usr/share/doc/hanoi/changelog.gz \
      ./usr/share/doc/hanoi/changelog.Debian.gz \
      ./usr/share/doc/hanoi/copyright
    dpkg-deb -x "$deb" "$tmp/root"
    # The changelog is the project's own, the copyright file the licence's.
    gzip -dc "$tmp/root/usr/share/doc/hanoi/changelog.gz" |
      cmp - "$source/CHANGELOG.md"
    grep -q '^License: Expat$' "$tmp/root/usr/share/doc/hanoi/copyright"
    plays_a_game "$tmp/root/usr/games/hanoi"
    ;;
  lintian)
    deb=$(make_package)
    # lintian warns when run as root, which CI does; that is no finding.
    lintian --fail-on error,warning "$deb" 2>/dev/null | tee "$tmp/findings"
    if grep -q hardening "$tmp/findings"; then
      exit 1
    fi
    ;;
  *)
    echo "usage: install_test.sh install|package|lintian BUILD_DIR SOURCE_DIR" >&2
    exit 2
    ;;
esac
