#!/usr/bin/env bash
# Makes the source release, hanoi-<version>.tar.gz, as the package_source
# target does, and checks it: in a git checkout it holds exactly the files
# that git tracks, below one folder hanoi-<version>/, owned by root; and
# unpacked into an empty folder, the README's first command builds and
# runs the program there, and the tarball made there again holds the same
# files. That folder is named as a build folder is, on purpose: what is
# left out of a tarball is found from the top of the sources, not by any
# folder above them.
# Usage: source_release_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1 source=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

(cd "$tmp" && cpack --config "$build/CPackSourceConfig.cmake" \
  -B "$tmp/package" >/dev/null)
tarball=$(echo "$tmp"/package/hanoi-*.tar.gz)
top=$(basename "$tarball" .tar.gz)

# GNU tar lists the owner as "root/root" in the second column; other tars
# lay the listing out otherwise.
if tar --version 2>/dev/null | grep -q GNU; then
  tar -tvzf "$tarball" >"$tmp/listing"
  if awk '$2 != "root/root"' "$tmp/listing" | grep .; then
    echo "entries above are not owned by root"
    exit 1
  fi
else
  echo "no GNU tar: the owners are not checked"
fi
tar -tzf "$tarball" | grep -v '/$' | sort >"$tmp/files"
if grep -v "^$top/" "$tmp/files"; then
  echo "entries above are outside $top/"
  exit 1
fi
if [[ -e $source/.git ]] && command -v git >/dev/null; then
  git -C "$source" ls-files | sed "s|^|$top/|" | sort >"$tmp/tracked"
  if ! diff "$tmp/tracked" "$tmp/files"; then
    echo "the tarball does not hold exactly the files git tracks"
    echo "(< only tracked, > only in the tarball)"
    exit 1
  fi
fi

unpacked=$tmp/build-unpacked
mkdir "$unpacked"
tar -xzf "$tarball" -C "$unpacked"
run_command=$(grep -m 1 -E '^cmake .*build/hanoi$' "$source/README.md")
# Whatever GoogleTest there is, the first command does not need it.
if ! (cd "$unpacked/$top" && bash -c "$run_command" </dev/null \
  >"$tmp/out" 2>&1); then
  tail -n 30 "$tmp/out"
  exit 1
fi
grep -q 'What is the number of disks initially on A? ' "$tmp/out"
# Its build folder, build/, stays out of the tarball made there.
(cd "$tmp" && cpack --config "$unpacked/$top/build/CPackSourceConfig.cmake" \
  -B "$tmp/again" >/dev/null)
tar -tzf "$tmp"/again/hanoi-*.tar.gz | grep -v '/$' | sort >"$tmp/files-again"
if ! diff "$tmp/files" "$tmp/files-again"; then
  echo "the tarball made from the unpacked one holds other files"
  echo "(< only in the first, > only in the second)"
  exit 1
fi
echo "$(wc -l <"$tmp/files") files in $top.tar.gz; it builds and runs"
