# Sets HANOI_SOURCE_DATE_EPOCH: the one time that every artefact of the
# build carries (the manual page's date, the Debian changelog's, and every
# time that CPack writes into an archive), so that the same sources give
# the same bytes wherever, whenever and by whomever they are built.
#
# SOURCE_DATE_EPOCH in the environment wins, as reproducible builds have
# it. Otherwise it is the time of the last commit: in a git checkout as
# git tells it, in the source tarball as git archive wrote it into
# packaging/commit_time (see .gitattributes), so that both give the same
# bytes. Where neither tells it (a copy of the files alone), it is
# midnight (UTC) of the newest CHANGELOG.md entry's date,
# "## X.Y.Z (YYYY-MM-DD)". The value is put in the environment for the
# rest of the configuration, where string(TIMESTAMP) takes it.
find_package(Git QUIET)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(HANOI_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  set(HANOI_SOURCE_DATE_EPOCH)
  # Why a git checkout gives no commit time, if it gives none.
  set(no_commit_time)
  # The checkout's own .git: a tarball unpacked inside some other checkout
  # must not take that one's time. A tarball has no .git, and takes the
  # changelog's date without a word.
  if(EXISTS ${PROJECT_SOURCE_DIR}/.git AND NOT GIT_FOUND)
    set(no_commit_time "git was not found")
  elseif(EXISTS ${PROJECT_SOURCE_DIR}/.git)
    # Git's check of who owns the checkout stays on: a repository of
    # someone else's can make git run a program of its owner's choosing.
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE HANOI_SOURCE_DATE_EPOCH
      OUTPUT_STRIP_TRAILING_WHITESPACE
      ERROR_VARIABLE git_error ERROR_STRIP_TRAILING_WHITESPACE)
    if(NOT HANOI_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
      string(REGEX REPLACE "\n.*" "" git_error "${git_error}")
      set(no_commit_time "git cannot read it: ${git_error}")
      if(git_error MATCHES "dubious ownership")
        string(APPEND no_commit_time "; the checkout belongs to another "
          "user, and marking the folder safe in git's configuration "
          "(git config --global --add safe.directory ${PROJECT_SOURCE_DIR}) "
          "lets git read it")
      endif()
    endif()
  endif()
  # In a checkout the file holds git's placeholder, which is no time.
  if(NOT HANOI_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$" AND NOT no_commit_time
      AND EXISTS ${PROJECT_SOURCE_DIR}/packaging/commit_time)
    file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/commit_time archived
      LIMIT_COUNT 1)
    if(archived MATCHES "^[0-9]+$")
      set(HANOI_SOURCE_DATE_EPOCH ${archived})
    endif()
  endif()
  if(NOT HANOI_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md newest
      REGEX "^## " LIMIT_COUNT 1)
    if(NOT newest MATCHES
        "^## [^ ]+ \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\\)$")
      message(FATAL_ERROR "The newest entry of CHANGELOG.md has no date: "
        "'${newest}', where '## X.Y.Z (YYYY-MM-DD)' is expected")
    endif()
    set(changelog_date "${CMAKE_MATCH_1}-${CMAKE_MATCH_2}-${CMAKE_MATCH_3}")
    # Days since 1970-01-01 of a date in the Gregorian calendar, counted in
    # years that start on 1 March, so that the leap day comes last.
    set(year ${CMAKE_MATCH_1})
    set(month ${CMAKE_MATCH_2})
    set(day ${CMAKE_MATCH_3})
    # A leading zero would be read as octal.
    string(REGEX REPLACE "^0" "" month ${month})
    string(REGEX REPLACE "^0" "" day ${day})
    if(month LESS_EQUAL 2)
      math(EXPR year "${year} - 1")
    endif()
    math(EXPR era "${year} / 400")
    math(EXPR year_of_era "${year} - ${era} * 400")
    math(EXPR month_from_march "(${month} + 9) % 12")
    math(EXPR day_of_year "(153 * ${month_from_march} + 2) / 5 + ${day} - 1")
    math(EXPR day_of_era "${year_of_era} * 365 + ${year_of_era} / 4 \
      - ${year_of_era} / 100 + ${day_of_year}")
    math(EXPR HANOI_SOURCE_DATE_EPOCH
      "(${era} * 146097 + ${day_of_era} - 719468) * 86400")
    if(no_commit_time)
      message(WARNING "The build's date is not the last commit's time "
        "(${no_commit_time}): it is the newest CHANGELOG.md entry's date, "
        "${changelog_date}. SOURCE_DATE_EPOCH in the environment sets "
        "another.")
    endif()
  endif()
endif()
set(ENV{SOURCE_DATE_EPOCH} ${HANOI_SOURCE_DATE_EPOCH})
