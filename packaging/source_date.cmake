# Sets HANOI_SOURCE_DATE_EPOCH: the one time that every artefact of the
# build carries (the manual page's date, the Debian changelog's, and every
# time that CPack writes into an archive), so that the same sources give
# the same bytes wherever, whenever and by whomever they are built.
#
# SOURCE_DATE_EPOCH in the environment wins, as reproducible builds have
# it. Otherwise it is the time of the last commit in a git checkout, or,
# in a source tarball, midnight (UTC) of the newest CHANGELOG.md entry's
# date, "## X.Y.Z (YYYY-MM-DD)". The value is put in the environment for
# the rest of the configuration, where string(TIMESTAMP) takes it.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(HANOI_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  set(HANOI_SOURCE_DATE_EPOCH)
  find_package(Git QUIET)
  # The checkout's own .git: a tarball unpacked inside some other checkout
  # must not take that one's time.
  if(GIT_FOUND AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE HANOI_SOURCE_DATE_EPOCH
      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(NOT HANOI_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md newest
      REGEX "^## " LIMIT_COUNT 1)
    if(NOT newest MATCHES
        "^## [^ ]+ \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\\)$")
      message(FATAL_ERROR "The newest entry of CHANGELOG.md has no date: "
        "'${newest}', where '## X.Y.Z (YYYY-MM-DD)' is expected")
    endif()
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
  endif()
endif()
set(ENV{SOURCE_DATE_EPOCH} ${HANOI_SOURCE_DATE_EPOCH})
