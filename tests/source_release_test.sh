#!/usr/bin/env bash
# Makes the source release, hanoi-<version>.tar.gz, with the target dist
# (and packaging/dist.cmake as it is in the checkout, committed or not)
# from two clones of the checkout's commit, as two people would: one made
# at umask 022, the other at umask 002 with an untracked file and a build
# folder named out in it. Both tarballs must be the same bytes, hold
# exactly the files of the commit below one folder hanoi-<version>/,
# owned by root, with the modes 0644 and 0755 (0755 exactly where git
# records the executable bit), every entry with the commit's time, the
# commit named in the archive, and nothing untracked; the second is made
# twice by a git configured for CR LF line ends, with attributes files
# that ask for CR LF (the home folder's, one named by core.attributesFile,
# and the clone's .git/info/attributes) and a tar.tar.gz.command of the
# user's, which change nothing. Unpacked, the README's first command
# builds and runs the program there, the package built there is the
# checkout's, byte for byte, and dist says that it needs a git checkout;
# so it does for sources committed inside another repository.
# Usage: source_release_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1 source=$2
tmp=$(mktemp -d)
source "$(dirname "$0")/bounded.sh"
trap 'bounded_stop; rm -rf "$tmp"' EXIT
if [[ ! -e $source/.git ]]; then
  echo "$source is no git checkout: the source tarball test is skipped"
  exit 77
fi
bounded_seconds=90
commit=$(git -C "$source" rev-parse HEAD)

# clone NAME UMASK: a clone of the commit, configured in its folder out.
clone() {
  local folder=$tmp/$1
  (umask "$2" && bounded_logged "$tmp/$1.log" git clone -q "$source" "$folder")
  git -C "$folder" checkout -q "$commit"
  # The tarball is made as this checkout would make it, changes to its
  # making not yet committed included.
  cp "$source/packaging/dist.cmake" "$folder/packaging/dist.cmake"
  bounded_logged "$tmp/$1.log" cmake -S "$folder" -B "$folder/out" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
}

clone one 022
clone two 002
echo "not tracked" >"$tmp/two/answers.txt"
bounded_logged "$tmp/one.log" cmake --build "$tmp/one/out" --target dist
tarball=$(echo "$tmp"/one/out/hanoi-*.tar.gz)
top=$(basename "$tarball" .tar.gz)

# same_as_ones WHAT: fails unless the second clone's tarball is the first's.
same_as_ones() {
  if ! cmp "$tarball" "$tmp/two/out/$top.tar.gz"; then
    diff <(tar -tvzf "$tarball") <(tar -tvzf "$tmp/two/out/$top.tar.gz") || true
    echo "the tarball of the second clone, $1, differs from the first's"
    exit 1
  fi
}

# The second user's git would give a checkout CR LF line ends, and so
# would every attributes file of theirs, which would leave a file out of
# an archive too; and it compresses otherwise.
attributes=$'* text=auto eol=crlf\nLICENSE export-ignore'
echo "$attributes" >"$tmp/two/.git/info/attributes"
mkdir -p "$tmp/home/.config/git"
echo "$attributes" >"$tmp/home/.config/git/attributes"
echo "$attributes" >"$tmp/attributes"
git config -f "$tmp/home/.gitconfig" tar.tar.gz.command 'gzip -1 -c'
git config -f "$tmp/home/.gitconfig" core.autocrlf true
(
  export HOME=$tmp/home
  unset XDG_CONFIG_HOME
  bounded_logged "$tmp/two.log" cmake --build "$tmp/two/out" --target dist
  same_as_ones "made with the home folder's attributes"
  rm "$tmp/two/out/$top.tar.gz"
  GIT_CONFIG_COUNT=3 GIT_CONFIG_KEY_0=core.autocrlf GIT_CONFIG_VALUE_0=true \
    GIT_CONFIG_KEY_1=core.eol GIT_CONFIG_VALUE_1=crlf \
    GIT_CONFIG_KEY_2=core.attributesFile GIT_CONFIG_VALUE_2="$tmp/attributes" \
    bounded_logged "$tmp/two.log" cmake --build "$tmp/two/out" --target dist
  same_as_ones "made with core.attributesFile"
)

# The tarball names the commit it was made from.
named=$(gzip -dc "$tarball" | git get-tar-commit-id) || true
if [[ $named != "$commit" ]]; then
  echo "the tarball names the commit '$named', not $commit"
  exit 1
fi

# Exactly the commit's files, each with the mode git records for it.
git -C "$source" ls-tree -r HEAD | while IFS=$'\t' read -r what path; do
  case ${what%% *} in
    100755) echo "-rwxr-xr-x $top/$path" ;;
    *) echo "-rw-r--r-- $top/$path" ;;
  esac
done | sort >"$tmp/expected"
# GNU tar lists the owner as "root/root" in the second column; other tars
# lay the listing out otherwise.
if tar --version 2>/dev/null | grep -q GNU; then
  tar -tvzf "$tarball" >"$tmp/listing"
  if awk '$2 != "root/root"' "$tmp/listing" | grep .; then
    echo "entries above are not owned by root"
    exit 1
  fi
  awk '$1 !~ /^d/ { print $1, $NF }' "$tmp/listing" | sort >"$tmp/files"
  if awk '$1 ~ /^d/ && $1 != "drwxr-xr-x"' "$tmp/listing" | grep .; then
    echo "folders above are not 0755"
    exit 1
  fi
  # Every entry carries the commit's time.
  when=$(TZ=UTC0 date -d "@$(git -C "$source" log -1 --format=%ct "$commit")" \
    '+%Y-%m-%d %H:%M:%S')
  if TZ=UTC0 tar --full-time -tvzf "$tarball" | grep -vF " $when "; then
    echo "entries above do not carry the commit's time, $when UTC"
    exit 1
  fi
else
  echo "no GNU tar: the owners and modes are not checked"
  sed 's/^[^ ]* //' "$tmp/expected" >"$tmp/names"
  mv "$tmp/names" "$tmp/expected"
  tar -tzf "$tarball" | grep -v '/$' | sort >"$tmp/files"
fi
if ! diff "$tmp/expected" "$tmp/files"; then
  echo "the tarball does not hold exactly the commit's files, with their modes"
  echo "(< only in the commit, > only in the tarball)"
  exit 1
fi

unpacked=$tmp/unpacked
mkdir "$unpacked"
tar -xzf "$tarball" -C "$unpacked"
run_command=$(grep -m 1 -E '^cmake .*build/hanoi$' "$source/README.md")
# Whatever GoogleTest there is, the first command does not need it.
(cd "$unpacked/$top" && bounded_logged "$tmp/unpacked.log" bash -c "$run_command")
grep -q 'What is the number of disks initially on A? ' "$tmp/unpacked.log"
# Checks that dist, in build folder $1, refuses with its message, as
# where there is no git checkout of the sources' own: $2 says what it
# would have archived.
dist_refuses() {
  if bounded cmake --build "$1" --target dist \
    </dev/null >"$tmp/dist.log" 2>&1; then
    echo "dist made a tarball $2"
    exit 1
  fi
  if ! grep -q 'is made from a git checkout' "$tmp/dist.log"; then
    cat "$tmp/dist.log"
    echo "dist did not say that it needs a git checkout of its own"
    exit 1
  fi
}
# There is no git checkout there to make a tarball from, and dist says so.
dist_refuses "$unpacked/$top/build" "without a git checkout"
# Nor is there one in sources committed inside another repository, and
# dist does not archive that one.
mkdir "$tmp/outer"
git -C "$tmp/outer" init -q
tar -xzf "$tarball" -C "$tmp/outer"
cp "$source/packaging/dist.cmake" "$tmp/outer/$top/packaging/dist.cmake"
git -C "$tmp/outer" add -A
git -C "$tmp/outer" -c user.name=test -c user.email=test@example.org \
  commit -qm "sources of another project"
bounded_logged "$tmp/outer.log" cmake -S "$tmp/outer/$top" \
  -B "$tmp/outer/$top/out" -DBUILD_TESTING=OFF
dist_refuses "$tmp/outer/$top/out" \
  "of the repository that holds the sources"

# The package built from the tarball is the one built from the checkout,
# byte for byte: the tarball carries the commit's time for the build's
# date.
bounded_logged "$tmp/one.log" cmake --build "$tmp/one/out" -j
(cd "$tmp/one/out" && bounded_logged "$tmp/one.log" cpack -G DEB)
(cd "$unpacked/$top/build" && bounded_logged "$tmp/unpacked.log" cpack -G DEB)
from_checkout=$(echo "$tmp"/one/out/hanoi_*.deb)
from_tarball=$(echo "$unpacked/$top"/build/hanoi_*.deb)
if ! cmp "$from_checkout" "$from_tarball"; then
  diff <(dpkg-deb -c "$from_checkout") <(dpkg-deb -c "$from_tarball") || true
  echo "the package from the tarball is not the one from the checkout"
  exit 1
fi
echo "$(wc -l <"$tmp/files") files in $top.tar.gz, the same from both clones" \
  "whatever their git says of line ends; it builds and runs, and its" \
  "package is the checkout's"
