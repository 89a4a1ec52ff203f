# Read by cpack before it makes each package.
#
# Every time written into an archive is the build's one time (see
# source_date.cmake), unless SOURCE_DATE_EPOCH is set for cpack itself.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} ${CPACK_HANOI_SOURCE_DATE_EPOCH})
endif()

# A Debian package names the libraries it needs in Depends, which
# dpkg-shlibdeps finds out with the help of file(1). Without them CPack
# would make a package that depends on nothing, and say little about it.
if(CPACK_GENERATOR STREQUAL "DEB")
  # A program is one that may be run, not merely read.
  cmake_policy(SET CMP0109 NEW)
  find_program(HANOI_DPKG_SHLIBDEPS dpkg-shlibdeps)
  find_program(HANOI_FILE file)
  if(NOT HANOI_DPKG_SHLIBDEPS OR NOT HANOI_FILE)
    message(FATAL_ERROR
      "A Debian package needs dpkg-shlibdeps (Debian's dpkg-dev) and file "
      "to find its dependencies; install them (apt-get install dpkg-dev "
      "file) and package again.")
  endif()
endif()
