# Run by the target dist: writes the source release, OUTPUT (named
# hanoi-X.Y.Z.tar.gz), from the commit that SOURCE_DIR's checkout stands
# on, as git archive writes it: exactly the files of that commit, below
# PREFIX, sorted, owned by root, every entry with the commit's time (and
# packaging/commit_time holding it, for the build's date), modes
# 0644 and 0755 (0755 only where git records the executable bit), and a
# gzip header with no name and no time. So the same commit gives the same
# bytes, whoever makes it, with whatever umask, and nothing that git does
# not track gets in.
# Usage: cmake -DGIT=... -DSOURCE_DIR=... -DPREFIX=... -DOUTPUT=... -P dist.cmake
if(NOT EXISTS ${SOURCE_DIR}/.git)
  message(FATAL_ERROR "The source tarball is made from a git checkout, and "
    "${SOURCE_DIR} is none (an unpacked source tarball holds no .git): "
    "make it from a clone of the repository.")
endif()
if(NOT GIT)
  message(FATAL_ERROR "The source tarball is made by git archive, and git "
    "was not found: install git and configure again.")
endif()
# tar.umask is 002 unless set: 022 gives 0644 and 0755. Line ends stay
# as committed, whatever the user's configuration asks of a checkout's
# (an option given here wins over the configuration and the environment).
execute_process(
  COMMAND ${GIT} -c tar.umask=022 -c core.autocrlf=false -c core.eol=lf
    archive --format=tar.gz
    --prefix=${PREFIX} --output=${OUTPUT} HEAD
  WORKING_DIRECTORY ${SOURCE_DIR}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "git archive failed (see above); no tarball was made.")
endif()
message(STATUS "Wrote ${OUTPUT}")
