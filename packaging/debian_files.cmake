# Writes the two files that a Debian package has and the project does not
# keep: ${PROJECT_BINARY_DIR}/copyright and changelog.Debian; and sets
# HANOI_COPYRIGHT to the copyright line's year and holders.
#
# copyright is in Debian's machine-readable format, made from LICENSE: its
# copyright line, and its text as the licence's body (each line indented by
# one blank, an empty line written as " .").
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE license_lines)
set(holders)
set(body)
foreach(line IN LISTS license_lines)
  if(line MATCHES "^Copyright \\(c\\) (.*)$")
    set(holders ${CMAKE_MATCH_1})
  elseif(NOT line MATCHES "^MIT License$")
    if(line STREQUAL "")
      string(APPEND body " .\n")
    else()
      string(APPEND body " ${line}\n")
    endif()
  endif()
endforeach()
if(NOT holders)
  message(FATAL_ERROR "LICENSE has no 'Copyright (c) ...' line")
endif()
set(HANOI_COPYRIGHT ${holders})
# The text between the title and the copyright line is empty lines only.
string(REGEX REPLACE "^( \\.\n)+" "" body "${body}")
file(WRITE ${PROJECT_BINARY_DIR}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${PROJECT_NAME}

Files: *
Copyright: ${holders}
License: Expat

License: Expat
${body}")

# The package's own changelog has one entry per package version; what
# changed in the program is in the project's changelog, shipped beside it.
# The date is the build's one time (see source_date.cmake).
string(TIMESTAMP debian_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${PROJECT_BINARY_DIR}/changelog.Debian
"${PROJECT_NAME} (${PROJECT_VERSION}-1) unstable; urgency=medium

  * Release ${PROJECT_VERSION}; its changes are in changelog.gz.

 -- ${HANOI_MAINTAINER}  ${debian_date}
")
