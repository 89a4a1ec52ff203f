# Run by the target dist: writes the source release, OUTPUT (named
# hanoi-X.Y.Z.tar.gz), from the commit that SOURCE_DIR's checkout stands
# on, as git archive writes it: exactly the files of that commit, below
# PREFIX, sorted, owned by root, every entry with the commit's time (and
# packaging/commit_time holding it, for the build's date), modes
# 0644 and 0755 (0755 only where git records the executable bit), the
# line ends as committed, and a gzip header with no name and no time. So
# the same commit gives the same bytes, whoever makes it, with whatever
# umask, git configuration and attributes files, and nothing that git
# does not track gets in.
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
find_program(GZIP_PROGRAM gzip)
find_program(ENV_PROGRAM env)
if(NOT GZIP_PROGRAM OR NOT ENV_PROGRAM)
  message(FATAL_ERROR "The source tarball is compressed by gzip, run by "
    "env: install gzip and configure again.")
endif()

# fail_if(STATUS WHAT): ends the script, with no tarball left, where the
# step WHAT did not succeed.
set(work ${OUTPUT}.work)
macro(fail_if status what)
  if(NOT ${status} EQUAL 0)
    file(REMOVE_RECURSE ${work})
    file(REMOVE ${OUTPUT})
    message(FATAL_ERROR "${what} failed (see above); no tarball was made.")
  endif()
endmacro()

# The commit and where its objects are, as the checkout's git tells them.
execute_process(
  COMMAND ${GIT} rev-parse --verify HEAD^{commit}
  WORKING_DIRECTORY ${SOURCE_DIR}
  OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE status)
fail_if(status "git rev-parse")
execute_process(
  COMMAND ${GIT} rev-parse --git-path objects
  WORKING_DIRECTORY ${SOURCE_DIR}
  OUTPUT_VARIABLE objects OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE status)
fail_if(status "git rev-parse")
get_filename_component(objects ${objects} ABSOLUTE BASE_DIR ${SOURCE_DIR})

# git archive runs in a repository of its own that borrows the checkout's
# objects, with an empty home folder and an environment that holds
# nothing of git's: no configuration but the options given here, and no
# attributes but the commit's own .gitattributes. The user's
# configuration (core.autocrlf, core.attributesFile, tar.umask, filters)
# and attributes files (the home folder's, the system's, the checkout's
# .git/info/attributes, which would change the line ends or leave files
# out) have no say.
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work}/home)
set(isolated ${ENV_PROGRAM} -i PATH=$ENV{PATH} HOME=${work}/home
  XDG_CONFIG_HOME=${work}/home GIT_CONFIG_NOSYSTEM=1 GIT_ATTR_NOSYSTEM=1)
execute_process(
  COMMAND ${isolated} ${GIT} init -q --bare --template= ${work}/repository
  RESULT_VARIABLE status)
fail_if(status "git init")
file(WRITE ${work}/repository/objects/info/alternates "${objects}\n")
# tar.umask 022 gives 0644 and 0755.
execute_process(
  COMMAND ${isolated} ${GIT} --git-dir=${work}/repository
    -c tar.umask=022 -c core.autocrlf=false -c core.eol=lf
    archive --format=tar --prefix=${PREFIX} --output=${work}/source.tar
    ${commit}
  RESULT_VARIABLE status)
fail_if(status "git archive")
# gzip -n writes no name and no time; git's own compression would follow
# the user's tar.tar.gz.command.
execute_process(
  COMMAND ${isolated} ${GZIP_PROGRAM} -n -9 -c ${work}/source.tar
  OUTPUT_FILE ${OUTPUT}
  RESULT_VARIABLE status)
fail_if(status "gzip")
file(REMOVE_RECURSE ${work})
message(STATUS "Wrote ${OUTPUT}")
