#!/usr/bin/env bash
# Run by the target windows-zip of a Windows build: writes the Windows
# release, OUTPUT (hanoi-X.Y.Z-windows-x86_64.zip), holding one folder
# FOLDER/ with hanoi.exe (stripped of its debug information and symbols,
# as the Debian package's program is), README.md, LICENSE, CHANGELOG.md,
# START.txt (how to start a console program on Windows, from
# packaging/windows_start.txt) and the manual page as plain text,
# hanoi.txt (ASCII, no overstrikes). Every text file has CR LF line ends,
# as Windows' own editors expect, whatever line ends the checkout has.
# The same sources give the same bytes, whoever builds them and wherever:
# the files are staged with modes 0644 (0755 for hanoi.exe) and the
# build's date as their time, whatever the umask, and zip is given their
# names sorted, the folder first, with no extra fields (-X: no owner, no
# other times) and its times in UTC.
# Usage: windows_zip.sh ZIP GROFF STRIP EXE MAN_PAGE SOURCE_DIR STAGE
#          FOLDER OUTPUT EPOCH
set -euo pipefail
zip=$1 groff=$2 strip=$3 exe=$4 man_page=$5 source=$6 stage=$7 folder=$8
output=$9 epoch=${10}
for tool in "$zip" "$groff"; do
  if [[ ! -x $tool ]]; then
    echo "windows-zip needs zip and groff (Debian's zip and groff-base);" \
      "${tool%-NOTFOUND} was not found: install it and configure again." >&2
    exit 1
  fi
done
if [[ ! -x $strip ]]; then
  echo "windows-zip needs the toolchain's strip (binutils-mingw-w64);" \
    "${strip%-NOTFOUND} was not found: install it and configure again." >&2
  exit 1
fi
rm -rf "$stage" "$output"
mkdir -p "$stage/$folder"
files=$stage/$folder
# strip writes the time it runs into the program's header unless
# SOURCE_DATE_EPOCH names one: 0, no time, as the linker left it.
SOURCE_DATE_EPOCH=0 "$strip" -o "$files/hanoi.exe" "$exe"
# Writes standard input to the file $1 with CR LF line ends, where the
# lines end in LF or already in CR LF.
with_crlf() {
  sed 's/\r*$/\r/' >"$1"
}
for text in README.md LICENSE CHANGELOG.md; do
  with_crlf "$files/$text" <"$source/$text"
done
with_crlf "$files/START.txt" <"$source/packaging/windows_start.txt"
"$groff" -man -Tascii -P-cbou "$man_page" | with_crlf "$files/hanoi.txt"
chmod 0755 "$stage/$folder" "$files/hanoi.exe"
chmod 0644 "$files/README.md" "$files/LICENSE" "$files/CHANGELOG.md" \
  "$files/START.txt" "$files/hanoi.txt"
find "$stage/$folder" -exec touch -h -d "@$epoch" {} +
cd "$stage"
{
  echo "$folder/"
  find "$folder" -type f | LC_ALL=C sort
} | TZ=UTC0 "$zip" -X -q -@ "$output"
echo "wrote $output"
