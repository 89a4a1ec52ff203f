#!/usr/bin/env bash
# Builds the release package (the .deb) and the source tarball twice from
# the same sources, as two people would on two days: in two build folders,
# with umask 022 and 002, in other time zones and locales, seconds apart,
# with SOURCE_DATE_EPOCH unset; and requires each pair to be bit-identical.
# A RelWithDebInfo build in each folder must give the same program too, so
# debug information names no folder. On a difference it says which members
# differ.
# Usage: reproducible_test.sh SOURCE_DIR
set -euo pipefail
source=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
unset SOURCE_DATE_EPOCH

# build NAME UMASK TZ LOCALE: both artefacts and the program, in $tmp/NAME.
build() {
  local folder=$tmp/$1 log=$tmp/$1.log
  if ! (
    umask "$2"
    export TZ=$3 LC_ALL=$4
    cmake -S "$source" -B "$folder" -DCMAKE_BUILD_TYPE=Release \
      -DBUILD_TESTING=OFF
    cmake --build "$folder" -j
    cd "$folder"
    cpack -G DEB
    cpack --config CPackSourceConfig.cmake
    cmake -S "$source" -B "$folder/debug-info" \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
    cmake --build "$folder/debug-info" -j --target hanoi
  ) >"$log" 2>&1; then
    tail -n 30 "$log"
    exit 1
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

build one 022 UTC C
sleep 2
build two 002 Pacific/Auckland C.UTF-8

failures=0
for artefact in "$tmp"/one/hanoi_*.deb "$tmp"/one/hanoi-*.tar.gz \
  "$tmp"/one/debug-info/hanoi; do
  other=$tmp/two/${artefact#"$tmp"/one/}
  if cmp -s "$artefact" "$other"; then
    echo "the same: ${artefact##*/} ($(sha256sum <"$artefact" | cut -c 1-16))"
  else
    failures=$((failures + 1))
    echo "DIFFERENT: ${artefact##*/}"
    explain "$artefact" "$other"
  fi
done
((failures == 0))
