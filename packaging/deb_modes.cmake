# Run by CPack once it has made the packages. CPack writes each member of a
# .deb (an ar archive) with the mode that its file had on disk, which
# follows the umask of whoever runs cpack; Debian's own dpkg-deb writes
# 0644 whatever the umask. So does this, by rewriting the mode field of
# each member's header in place (ar headers are 60 bytes of text: the mode
# is the 8 bytes at offset 40, the size the 10 at offset 48).
set(mode_field ${CPACK_TOPLEVEL_DIRECTORY}/ar-member-mode)
file(WRITE ${mode_field} "100644  ")
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  file(SIZE ${package} size)
  set(offset 8)  # past "!<arch>\n"
  while(offset LESS size)
    file(READ ${package} header OFFSET ${offset} LIMIT 60)
    string(SUBSTRING "${header}" 48 10 member_size)
    string(STRIP "${member_size}" member_size)
    math(EXPR mode_offset "${offset} + 40")
    execute_process(
      COMMAND dd of=${package} bs=1 seek=${mode_offset} conv=notrunc
      INPUT_FILE ${mode_field} OUTPUT_QUIET ERROR_QUIET
      COMMAND_ERROR_IS_FATAL ANY)
    # Members start at even offsets.
    math(EXPR offset "${offset} + 60 + ${member_size} + ${member_size} % 2")
  endwhile()
endforeach()
file(REMOVE ${mode_field})
