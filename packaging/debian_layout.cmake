# Run by CPack once the project is installed into the package's staging
# folder: puts the files where Debian keeps them (games in /usr/games, the
# licence as the copyright file), adds the package's own changelog and
# lintian overrides, and makes the rest as Debian's own tools would.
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

# The compiler's notes on itself are of no use in a package, and Debian's
# strip takes them out too.
if(CPACK_HANOI_STRIP)
  execute_process(
    COMMAND ${CPACK_HANOI_STRIP} --remove-section=.comment ${usr}/games/hanoi
    COMMAND_ERROR_IS_FATAL ANY)
endif()

# Modes that do not depend on the umask of whoever makes the package:
# folders 0755, files 0644, the program 0755.
file(CHMOD_RECURSE ${usr}
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
  DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(CHMOD ${usr}/games/hanoi
  PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
