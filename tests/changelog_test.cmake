# Fails unless the first version heading ("## X.Y.Z") of CHANGELOG is
# VERSION: a new version starts with its changelog entry.
# Usage: cmake -DVERSION=X.Y.Z -DCHANGELOG=path -P changelog_test.cmake
file(STRINGS ${CHANGELOG} headings REGEX "^## ")
list(LENGTH headings count)
if(count EQUAL 0)
  message(FATAL_ERROR "${CHANGELOG} has no '## VERSION' heading")
endif()
list(GET headings 0 newest)
if(NOT newest MATCHES "^## ${VERSION}( |$)")
  message(FATAL_ERROR
    "The newest changelog entry is '${newest}', not '## ${VERSION}'")
endif()
