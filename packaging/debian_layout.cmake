# Run by CPack once the project is installed into the package's staging
# folder: puts the files where Debian keeps them (games in /usr/games, the
# licence as the copyright file) and adds the package's own changelog and
# lintian overrides.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(usr ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr)
file(MAKE_DIRECTORY ${usr}/games)
file(RENAME ${usr}/bin/hanoi ${usr}/games/hanoi)
file(REMOVE_RECURSE ${usr}/bin)
set(doc ${usr}/share/doc/hanoi)
file(REMOVE ${doc}/LICENSE)
file(COPY_FILE ${CPACK_HANOI_COPYRIGHT} ${doc}/copyright)
get_filename_component(name ${CPACK_HANOI_DEBIAN_CHANGELOG} NAME)
file(COPY_FILE ${CPACK_HANOI_DEBIAN_CHANGELOG} ${doc}/${name})
file(MAKE_DIRECTORY ${usr}/share/lintian/overrides)
file(COPY_FILE ${CPACK_HANOI_LINTIAN_OVERRIDES}
  ${usr}/share/lintian/overrides/hanoi)
