#!/usr/bin/env bash
# The build's one date, from each of its sources: configures copies of the
# sources and checks the date that the manual page and the Debian
# changelog carry.
#   environment  SOURCE_DATE_EPOCH wins over the commit's time;
#   commit       a git checkout takes its last commit's time;
#   tarball      the source tarball takes the commit's time that git
#                archive wrote into packaging/commit_time;
#   files        sources without .git or that time take the newest
#                CHANGELOG.md entry's date (a leap day, so that a month or
#                a day off shows);
#   no git       a checkout where git is not found takes it too, and the
#                configuration says why;
#   refused      a checkout that git refuses, as one owned by another user
#                (as root only: the copy is configured as nobody), too,
#                and the configuration says how to let git read it.
# Usage: source_date_test.sh SOURCE_DIR
set -euo pipefail
source=$1
tmp=$(mktemp -d)
source "$(dirname "$0")/bounded.sh"
source "$(dirname "$0")/sources.sh"
trap 'bounded_stop; rm -rf "$tmp"' EXIT
unset SOURCE_DATE_EPOCH
chmod 755 "$tmp"

# sources NAME: a copy of the sources in $tmp/NAME, without .git: of the
# files git tracks, as they are on disk, in a git checkout. Copied from a
# source tarball, packaging/commit_time holds the tarball's commit time:
# the copy gets git's placeholder back, as a checkout has it, so that
# each case gives the time it says.
sources() {
  copy_sources "$source" "$tmp/$1"
  printf '%s\n' '$Format:%ct$' >"$tmp/$1/packaging/commit_time"
  sed -i.old 's/^## \([^ ]*\) (....-..-..)$/## \1 (2024-02-29)/' \
    "$tmp/$1/CHANGELOG.md"
}

# commit NAME: makes the copy a git checkout of one commit, of 2020-09-13.
commit() {
  (
    cd "$tmp/$1"
    git init -q
    git add -A
    GIT_AUTHOR_DATE=@1600000000 GIT_COMMITTER_DATE=@1600000000 \
      git -c user.name=test -c user.email=test@example.org commit -qm dated
  )
}

failures=0
# expect NAME DATE DEBIAN_DATE MESSAGE [CONFIGURE_WRAPPER...]: configures
# the copy NAME and compares its dates, and requires the configuration's
# output to hold MESSAGE (or, where it is empty, no word of the date).
expect() {
  local name=$1 date=$2 debian_date=$3 message=$4 got
  shift 4
  if ! bounded "$@" cmake -S "$tmp/$name" -B "$tmp/$name/build" \
    -DBUILD_TESTING=OFF ${configure_options[@]+"${configure_options[@]}"} \
    </dev/null >"$tmp/$name.log" 2>&1; then
    tail -n 20 "$tmp/$name.log"
    echo "$name: the configuration failed"
    failures=$((failures + 1))
    return
  fi
  got=$(head -n 1 "$tmp/$name/build/hanoi.6" | cut -d ' ' -f 4)
  if [[ $got != "$date" ]]; then
    echo "$name: the manual page's date is $got, not $date"
    failures=$((failures + 1))
  fi
  if ! grep -qF -- "-- The hanoi authors <hanoi@example.org>  $debian_date" \
    "$tmp/$name/build/changelog.Debian"; then
    echo "$name: the Debian changelog's date is not $debian_date:"
    cat "$tmp/$name/build/changelog.Debian"
    failures=$((failures + 1))
  fi
  if [[ -n $message ]] && ! tr -s ' \n' ' ' <"$tmp/$name.log" |
    grep -qF -- "$message"; then
    echo "$name: the configuration does not say \"$message\""
    failures=$((failures + 1))
  fi
  if [[ -z $message ]] && grep -q "build's date" "$tmp/$name.log"; then
    echo "$name: the configuration speaks of the date:"
    grep -A 3 "build's date" "$tmp/$name.log"
    failures=$((failures + 1))
  fi
}

leap_day="Thu, 29 Feb 2024 00:00:00 +0000"
changelog_said="it is the newest CHANGELOG.md entry's date, 2024-02-29"
configure_options=()

sources environment
commit environment
SOURCE_DATE_EPOCH=1700000000 expect environment 2023-11-14 \
  "Tue, 14 Nov 2023 22:13:20 +0000" ""

sources commit
commit commit
expect commit 2020-09-13 "Sun, 13 Sep 2020 12:26:40 +0000" ""

sources tarball
echo 1600000000 >"$tmp/tarball/packaging/commit_time"
expect tarball 2020-09-13 "Sun, 13 Sep 2020 12:26:40 +0000" ""

sources files
expect files 2024-02-29 "$leap_day" ""

sources no-git
commit no-git
configure_options=(-DCMAKE_DISABLE_FIND_PACKAGE_Git=ON)
expect no-git 2024-02-29 "$leap_day" "(git was not found): $changelog_said"
configure_options=()

if ((EUID == 0)) && command -v setpriv >/dev/null &&
  id nobody >/dev/null 2>&1; then
  sources refused
  commit refused
  mkdir "$tmp/refused/build"
  chown nobody "$tmp/refused/build"
  expect refused 2024-02-29 "$leap_day" "marking the folder safe in git's" \
    setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups \
    env HOME="$tmp/refused/build"
else
  echo "not root: the checkout that git refuses is not tried"
fi

echo "$failures dates or messages differ"
((failures == 0))
