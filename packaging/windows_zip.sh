#!/usr/bin/env bash
# Run by the target windows-zip of a Windows build: writes the Windows
# release, OUTPUT (hanoi-X.Y.Z-windows-x86_64.zip), holding one folder
# FOLDER/ with hanoi.exe, README.md, LICENSE, CHANGELOG.md and the manual
# page as plain text, hanoi.txt (ASCII, no overstrikes, CR LF line ends).
# The same sources give the same bytes, whoever builds them and wherever:
# the files are staged with modes 0644 (0755 for hanoi.exe) and the
# build's date as their time, whatever the umask, and zip is given their
# names sorted, the folder first, with no extra fields (-X: no owner, no
# other times) and its times in UTC.
# Usage: windows_zip.sh ZIP GROFF EXE MAN_PAGE SOURCE_DIR STAGE FOLDER
#          OUTPUT EPOCH
set -euo pipefail
zip=$1 groff=$2 exe=$3 man_page=$4 source=$5 stage=$6 folder=$7 output=$8
epoch=$9
for tool in "$zip" "$groff"; do
  if [[ ! -x $tool ]]; then
    echo "windows-zip needs zip and groff (Debian's zip and groff-base);" \
      "${tool%-NOTFOUND} was not found: install it and configure again." >&2
    exit 1
  fi
done
rm -rf "$stage" "$output"
mkdir -p "$stage/$folder"
files=$stage/$folder
cp "$exe" "$files/hanoi.exe"
cp "$source/README.md" "$source/LICENSE" "$source/CHANGELOG.md" "$files/"
"$groff" -man -Tascii -P-cbou "$man_page" | sed 's/$/\r/' >"$files/hanoi.txt"
chmod 0755 "$stage/$folder" "$files/hanoi.exe"
chmod 0644 "$files/README.md" "$files/LICENSE" "$files/CHANGELOG.md" \
  "$files/hanoi.txt"
find "$stage/$folder" -exec touch -h -d "@$epoch" {} +
cd "$stage"
{
  echo "$folder/"
  find "$folder" -type f | LC_ALL=C sort
} | TZ=UTC0 "$zip" -X -q -@ "$output"
echo "wrote $output"
