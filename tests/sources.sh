# sources.sh: sourced by the test scripts that build copies of the sources.
#   copy_sources SOURCE_DIR FOLDER
#       copies the sources into FOLDER (made if need be): in a git checkout
#       the files git tracks, as they are on disk, so that a change not yet
#       committed is what is tested; elsewhere (an unpacked tarball) every
#       file but the build folders. The copy has no .git.
copy_sources() {
  local source=$1 folder=$2
  mkdir -p "$folder"
  if [[ -e $source/.git ]]; then
    git -C "$source" ls-files -z |
      (cd "$source" && tar -c --null -T -) | tar -x -C "$folder"
  else
    cp -R "$source/." "$folder"
    rm -rf "$folder"/build*
  fi
}
