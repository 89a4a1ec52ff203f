#!/usr/bin/env bash
# Makes the Windows release (the target windows-zip) from two copies of
# the sources at two paths, with umask 022 and 002, seconds apart, and
# requires the two zips to be the same bytes; then unpacks one and runs
# the hanoi.exe in it under Wine: its version, and a whole game.
# Usage: zip_test.sh SOURCE_DIR VERSION EMULATOR...
set -euo pipefail
source=$1 version=$2
shift 2
tmp=$(mktemp -d)
here=$(dirname "$0")
source "$here/../bounded.sh"
source "$here/../sources.sh"
trap 'bounded_stop; rm -rf "$tmp"' EXIT
unset SOURCE_DATE_EPOCH
bounded_seconds=90
zip_name=hanoi-$version-windows-x86_64.zip

# make NAME UMASK: the zip of a copy of the sources at $tmp/NAME.
make() {
  local copy=$tmp/$1/sources log=$tmp/$1.log
  (
    umask "$2"
    copy_sources "$source" "$copy"
    bounded_logged "$log" cmake -S "$copy" -B "$copy/out" \
      --toolchain "$copy/cmake/mingw-w64-x86_64.cmake" \
      -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
    bounded_logged "$log" cmake --build "$copy/out" -j --target windows-zip
  )
}

make one 022
sleep 2
make two-at-a-longer-path 002
first=$tmp/one/sources/out/$zip_name
other=$tmp/two-at-a-longer-path/sources/out/$zip_name
if ! cmp "$first" "$other"; then
  diff <(zipinfo -v "$first") <(zipinfo -v "$other") | head -n 40 || true
  echo "the two zips differ"
  exit 1
fi

mkdir "$tmp/unpacked"
(cd "$tmp/unpacked" && unzip -q "$first")
exe=$tmp/unpacked/hanoi-$version/hanoi.exe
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
echo "$zip_name: the same from both copies ($(wc -c <"$first") bytes);" \
  "its hanoi.exe runs"
