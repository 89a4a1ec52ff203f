#!/usr/bin/env bash
# Makes the Windows release (the target windows-zip) from two copies of
# the sources at two paths, with umask 022 and 002, seconds apart, the
# second in another time zone (TZ=America/Los_Angeles), and requires the
# two zips to be the same bytes; makes it once more in the first copy's
# build folder, over a stale zip, and requires the same bytes again. Then
# checks what the zip holds: exactly the folder and its files, in order,
# no owner or extra field on any; every text file with CR LF line ends,
# the sources' texts as they are otherwise, the manual page ASCII with no
# overstrikes; a hanoi.exe with no debug information and no symbols, which
# runs under Wine: its version, and a whole game.
# Usage: zip_test.sh SOURCE_DIR VERSION OBJDUMP EMULATOR...
set -euo pipefail
source=$1 version=$2 objdump=$3
shift 3
tmp=$(mktemp -d)
here=$(dirname "$0")
source "$here/../bounded.sh"
source "$here/../sources.sh"
trap 'bounded_stop; rm -rf "$tmp"' EXIT
unset SOURCE_DATE_EPOCH
bounded_seconds=90
folder=hanoi-$version
zip_name=$folder-windows-x86_64.zip

# build NAME: the target windows-zip in the build folder of copy NAME.
build() {
  bounded_logged "$tmp/$1.log" cmake --build "$tmp/$1/sources/out" -j \
    --target windows-zip
}

# make NAME UMASK: the zip of a copy of the sources at $tmp/NAME.
make() {
  local copy=$tmp/$1/sources
  (
    umask "$2"
    copy_sources "$source" "$copy"
    bounded_logged "$tmp/$1.log" cmake -S "$copy" -B "$copy/out" \
      --toolchain "$copy/cmake/mingw-w64-x86_64.cmake" \
      -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
    build "$1"
  )
}

# Fails unless the zips $1 and $2 are the same bytes, saying which case
# ($3) made them differ.
same_zip() {
  if ! cmp "$1" "$2"; then
    diff <(zipinfo -v "$1") <(zipinfo -v "$2") | head -n 40 || true
    echo "the zips differ: $3"
    exit 1
  fi
}

make one 022
sleep 2
TZ=America/Los_Angeles make two-at-a-longer-path 002
first=$tmp/one/sources/out/$zip_name
other=$tmp/two-at-a-longer-path/sources/out/$zip_name
same_zip "$first" "$other" "two copies, two umasks, two time zones"

# A stale zip where the new one goes, holding a file that is no longer
# part of the release: made again, the zip is what it was.
cp "$first" "$tmp/made-first.zip"
(cd "$tmp" && echo stale >stale.txt && zip -q "$first" stale.txt)
build one
same_zip "$tmp/made-first.zip" "$first" "made again over a stale zip"

# Exactly the folder and its files, in this order.
printf '%s\n' "$folder/" "$folder/CHANGELOG.md" "$folder/LICENSE" \
  "$folder/README.md" "$folder/START.txt" "$folder/hanoi.exe" \
  "$folder/hanoi.txt" >"$tmp/expected-list"
zipinfo -1 "$first" >"$tmp/list"
if ! cmp -s "$tmp/expected-list" "$tmp/list"; then
  echo "the zip lists otherwise:"
  diff "$tmp/expected-list" "$tmp/list" || true
  exit 1
fi
# No entry carries an extra field (an owner, more times).
entries=$(wc -l <"$tmp/list")
without=$(zipinfo -v "$first" | grep -c 'length of extra field: *0 bytes$' || true)
if ((without != entries)); then
  echo "$((entries - without)) of the $entries entries carry an extra field"
  exit 1
fi

mkdir "$tmp/unpacked"
(cd "$tmp/unpacked" && unzip -q "$first")
files=$tmp/unpacked/$folder

# Fails unless every line of the file $1 ends in CR LF: no line without
# its CR (the last one included), and no CR but before an LF.
crlf_throughout() {
  if LC_ALL=C grep -qv $'\r$' "$1" || LC_ALL=C grep -q $'\r.' "$1" ||
    [[ -n $(tail -c 1 "$1") ]]; then
    echo "$(basename "$1") in the zip has lines that do not end in CR LF:"
    LC_ALL=C grep -nv $'\r$' "$1" | head -n 3
    exit 1
  fi
}
for text in README.md LICENSE CHANGELOG.md START.txt hanoi.txt; do
  crlf_throughout "$files/$text"
done
# The texts of the sources, but for their line ends.
for text in README.md LICENSE CHANGELOG.md packaging/windows_start.txt; do
  name=$(basename "$text")
  [[ $name == windows_start.txt ]] && name=START.txt
  if ! cmp -s <(sed 's/\r$//' "$files/$name") <(sed 's/\r$//' "$source/$text"); then
    echo "$name in the zip is not $text"
    exit 1
  fi
done
# The manual page in plain ASCII: no overstrike (a character, a backspace
# and another) for bold or underline, no other control but the line end.
if LC_ALL=C grep -q $'[^ -~\r]' "$files/hanoi.txt"; then
  echo "hanoi.txt holds more than printable ASCII:"
  LC_ALL=C grep -n $'[^ -~\r]' "$files/hanoi.txt" | head -n 3 | od -c | head
  exit 1
fi
grep -q '^NAME'$'\r$' "$files/hanoi.txt" ||
  { echo "hanoi.txt is no manual page: $(head -c 200 "$files/hanoi.txt")"; exit 1; }

# No debug information, no symbols.
exe=$files/hanoi.exe
if "$objdump" -h "$exe" | grep -F ' .debug'; then
  echo "the zip's hanoi.exe carries the debug sections above"
  exit 1
fi
if ! "$objdump" -t "$exe" | grep -qx 'no symbols'; then
  echo "the zip's hanoi.exe carries symbols"
  exit 1
fi

for attempt in 1 2; do
  bounded "$@" "$exe" --version >"$tmp/version" || true
  ((attempt == 1)) && bounded_retry || break
done
if ! grep -q "^hanoi $version"$'\r$' "$tmp/version"; then
  echo "the unpacked hanoi.exe says: $(head -c 200 "$tmp/version")"
  exit 1
fi
for attempt in 1 2; do
  printf '2\n0\n' | bounded "$@" "$exe" >"$tmp/game" || true
  ((attempt == 1)) && bounded_retry || break
done
if ! cmp -s "$tmp/game" <(sed 's/$/\r/' "$source/tests/data/two_then_zero.txt"); then
  echo "the unpacked hanoi.exe played otherwise:"
  head -c 500 "$tmp/game" | od -c | head -n 10
  exit 1
fi
echo "$zip_name: the same from both copies and made again" \
  "($(wc -c <"$first") bytes), as it must hold; its hanoi.exe" \
  "($(wc -c <"$exe") bytes) runs"
