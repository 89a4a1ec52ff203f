#!/usr/bin/env bash
# Checks what installing and packaging the build produce:
#   install  installs into a temporary prefix;
#   package  packages it as a Debian package and unpacks that;
#   lintian  packages it and runs lintian on the package at every level,
#            which must find nothing at all.
# install and package check that every file is where it belongs, with
# the modes Debian expects whatever the umask (folders 0755, files 0644,
# the program 0755: both run with umask 002 here), and that the executable
# plays a whole game: answer 2, then 0, compared byte for byte; package
# also that the package's description names every mode.
# Usage: install_test.sh install|package|lintian BUILD_DIR SOURCE_DIR
#          [BINDIR MANDIR DOCDIR]
#   The folders are where the build installs, under the prefix, as CMake's
#   GNUInstallDirs chose them for this system (install only).
set -euo pipefail
mode=$1 build=$2 source=$3
tmp=$(mktemp -d)
source "$(dirname "$0")/bounded.sh"
trap 'bounded_stop; rm -rf "$tmp"' EXIT

plays_a_game() {
  printf '2\n0\n' | bounded "$1" >"$tmp/transcript"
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
  (cd "$tmp" && umask 002 && bounded cpack -G DEB \
    --config "$build/CPackConfig.cmake" -B "$tmp/package" >/dev/null)
  echo "$tmp"/package/*.deb
}

# Fails unless, below the folder $1, folders are 0755, the program $2 (a
# path below $1) 0755 and every other file 0644. find's -perm takes an
# exact mode alike in GNU's and the BSDs' find, where ls -l may add a
# mark for extended attributes.
installed_modes_are_debians() {
  (cd "$1" && find . -mindepth 1 \( -type d ! -perm 0755 \) -o \
    \( -type f -path "$2" ! -perm 0755 \) -o \
    \( -type f ! -path "$2" ! -perm 0644 \)) >"$tmp/bad-modes"
  if [[ -s $tmp/bad-modes ]]; then
    echo "modes that are not Debian's:"
    cat "$tmp/bad-modes"
    exit 1
  fi
}

# Fails unless the listing on standard input ("MODE PATH" lines, as
# dpkg-deb -c gives them) shows folders 0755, the program $1 0755 and
# every other file 0644.
modes_are_debians() {
  awk -v program="$1" '
    $1 ~ /^d/ { if ($1 != "drwxr-xr-x") bad = bad "\n" $0; next }
    $2 == program { if ($1 != "-rwxr-xr-x") bad = bad "\n" $0; next }
    { if ($1 != "-rw-r--r--") bad = bad "\n" $0 }
    END { if (bad != "") { print "modes that are not Debian'\''s:" bad; exit 1 } }'
}

case $mode in
  install)
    (umask 002 && bounded cmake --install "$build" --prefix "$tmp/prefix" \
      >/dev/null)
    (cd "$tmp/prefix" && find . -type f) >"$tmp/contents"
    bindir=$4 mandir=$5 docdir=$6
    holds "$tmp/contents" "./$bindir/hanoi" "./$mandir/man6/hanoi.6.gz" \
      "./$docdir/changelog.gz" "./$docdir/LICENSE"
    installed_modes_are_debians "$tmp/prefix" "./$bindir/hanoi"
    plays_a_game "$tmp/prefix/$bindir/hanoi"
    ;;
  package)
    deb=$(make_package)
    # The .deb's own members are 0644 and root's, as dpkg-deb makes them.
    if command -v ar >/dev/null; then
      if ar tv "$deb" | grep -v '^rw-r--r-- 0/0 '; then
        echo "members above of the .deb are not rw-r--r-- 0/0"
        exit 1
      fi
    fi
    dpkg-deb -c "$deb" | awk '{ print $NF }' >"$tmp/contents"
    dpkg-deb -c "$deb" | awk '{ print $1, $NF }' |
      modes_are_debians ./usr/games/hanoi
    holds "$tmp/contents" ./usr/games/hanoi ./usr/share/man/man6/hanoi.6.gz \
      ./usr/share/doc/hanoi/changelog.gz \
      ./usr/share/doc/hanoi/changelog.Debian.gz \
      ./usr/share/doc/hanoi/copyright
    dpkg-deb -x "$deb" "$tmp/root"
    # The changelog is the project's own, the copyright file the licence's.
    gzip -dc "$tmp/root/usr/share/doc/hanoi/changelog.gz" |
      cmp - "$source/CHANGELOG.md"
    grep -q '^License: Expat$' "$tmp/root/usr/share/doc/hanoi/copyright"
    # The description names every mode, not the move list alone.
    dpkg-deb -f "$deb" Description >"$tmp/description"
    for option in --draw --play --animate; do
      grep -qF -- "$option" "$tmp/description" || {
        echo "the package's description does not name $option:"
        cat "$tmp/description"
        exit 1
      }
    done
    plays_a_game "$tmp/root/usr/games/hanoi"
    ;;
  lintian)
    deb=$(make_package)
    # Every level, pedantic included: hardening tags such as
    # hardening-no-bindnow are only informational. Any tag at all is a
    # finding; the overrides the package ships are not shown. lintian
    # warns on standard error when run as root, which CI does; that is no
    # finding. lintian leaves a file of its own (mldbm-elf-*) in its
    # temporary folder, which is the test's.
    mkdir "$tmp/lintian"
    TMPDIR=$tmp/lintian bounded lintian --display-level '>=pedantic' \
      --pedantic --fail-on error,warning,info,pedantic "$deb" 2>/dev/null |
      tee "$tmp/findings"
    if [[ -s $tmp/findings ]]; then
      echo "lintian has findings on the package"
      exit 1
    fi
    ;;
  *)
    echo "usage: install_test.sh install|package|lintian BUILD_DIR SOURCE_DIR" >&2
    exit 2
    ;;
esac
