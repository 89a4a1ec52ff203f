#!/usr/bin/env bash
# Builds the release package (the .deb) twice, as two people would on two
# days: from two copies of the sources at different paths (of the files
# git tracks, as they are on disk, in a git checkout; so the date is the
# changelog's), one with its build folders inside the copy, the other with
# them outside it and named otherwise, with umask 022 and 002, in time
# zones ahead of UTC and behind it (where a date written in local time
# would be the day before), in other locales, seconds apart, with
# SOURCE_DATE_EPOCH unset; and requires the two packages to be
# bit-identical. A RelWithDebInfo build beside each must give the same
# program too, so debug information names no folder. On a difference it
# says which members differ.
# Usage: reproducible_test.sh SOURCE_DIR
set -euo pipefail
source=$1
tmp=$(mktemp -d)
source "$(dirname "$0")/bounded.sh"
source "$(dirname "$0")/sources.sh"
trap 'bounded_stop; rm -rf "$tmp"' EXIT
unset SOURCE_DATE_EPOCH
bounded_seconds=90

# build NAME UMASK TZ LOCALE BUILD DEBUG_BUILD: sources at
# $tmp/NAME/src-NAME, the package in the folder BUILD and the debug build
# in DEBUG_BUILD, both relative to $tmp/NAME.
build() {
  local sources=$tmp/$1/src-$1 log=$tmp/$1.log
  local release=$tmp/$1/$5 debug_info=$tmp/$1/$6
  (
    umask "$2"
    export TZ=$3 LC_ALL=$4
    copy_sources "$source" "$sources"
    bounded_logged "$log" cmake -S "$sources" -B "$release" \
      -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
    bounded_logged "$log" cmake --build "$release" -j
    (cd "$release" && bounded_logged "$log" cpack -G DEB)
    bounded_logged "$log" cmake -S "$sources" -B "$debug_info" \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
    bounded_logged "$log" cmake --build "$debug_info" -j --target hanoi
  )
}

# A short checksum of file $1, with whichever tool the system has.
cmp_sum() {
  if command -v sha256sum >/dev/null; then
    sha256sum <"$1" | cut -c 1-16
  else
    shasum -a 256 <"$1" | cut -c 1-16
  fi
}

# Lists what differs between two archives $1 and $2 (a .deb or a .tar.gz).
explain() {
  local a=$tmp/explain/a b=$tmp/explain/b
  rm -rf "$tmp/explain"
  mkdir -p "$a" "$b"
  case $1 in
    *.deb)
      diff <(ar tv "$1") <(ar tv "$2") || true
      (cd "$a" && ar x "$1") && (cd "$b" && ar x "$2")
      for member in "$a"/*.tar.*; do
        name=${member##*/}
        if ! cmp -s "$member" "$b/$name"; then
          echo "$name differs:"
          diff <(tar -tvzf "$member") <(tar -tvzf "$b/$name") || true
          diff -r <(cd "$a" && mkdir x && tar -xzf "$name" -C x && cd x &&
            find . -type f -exec sha256sum {} + | sort) \
            <(cd "$b" && mkdir x && tar -xzf "$name" -C x && cd x &&
              find . -type f -exec sha256sum {} + | sort) || true
          rm -rf "$a/x" "$b/x"
        fi
      done
      ;;
    *.tar.gz)
      diff <(tar -tvzf "$1") <(tar -tvzf "$2") || true
      ;;
  esac
}

build one 022 Pacific/Auckland C src-one/build src-one/build-debug-info
sleep 2
build two-at-a-longer-path 002 Pacific/Honolulu C.UTF-8 \
  elsewhere elsewhere-with-debug-info

failures=0
for artefact in "build/hanoi_*.deb elsewhere/hanoi_*.deb" \
  "build-debug-info/hanoi elsewhere-with-debug-info/hanoi"; do
  read -r in_one in_two <<<"$artefact"
  first=$(echo "$tmp"/one/src-one/$in_one)
  other=$(echo "$tmp"/two-at-a-longer-path/$in_two)
  if [[ ! -f $first || ! -f $other ]]; then
    failures=$((failures + 1))
    echo "MISSING: $first or $other"
  elif cmp -s "$first" "$other"; then
    echo "the same: ${first##*/} ($(cmp_sum "$first"))"
  else
    failures=$((failures + 1))
    echo "DIFFERENT: ${first##*/}"
    explain "$first" "$other"
  fi
done
((failures == 0))
