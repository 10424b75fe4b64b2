# SPDX-License-Identifier: MIT
# Run by cpack after it made the Debian package (CPACK_POST_BUILD_SCRIPTS).
# cpack writes each member of the .deb (an ar archive: debian-binary,
# control.tar.gz, data.tar.gz) with the mode its file got from the builder's
# umask; this writes 100644 in each member's header instead, in place, so
# that the same build gives the same bytes under any umask.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  file(SIZE "${package}" size)
  file(READ "${package}" magic LIMIT 8)
  if(NOT magic STREQUAL "!<arch>\n")
    message(FATAL_ERROR "${package} is not an ar archive")
  endif()
  # Each member: a 60-byte header (name 16, time 12, owner 6, group 6,
  # mode 8, size 10, "`\n"), then its bytes, padded to an even length.
  set(offset 8)
  while(offset LESS size)
    file(READ "${package}" header OFFSET ${offset} LIMIT 60)
    string(SUBSTRING "${header}" 58 2 header_end)
    if(NOT header_end STREQUAL "`\n")
      message(FATAL_ERROR "${package}: no member header at byte ${offset}")
    endif()
    math(EXPR mode_offset "${offset} + 40")
    execute_process(
      COMMAND sh -c "printf '100644  ' | dd of=\"$1\" bs=1 seek=\"$2\" count=8 conv=notrunc status=none"
              sh "${package}" ${mode_offset}
      RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "${package}: could not write the mode of the member at byte ${offset}")
    endif()
    string(SUBSTRING "${header}" 48 10 member_size)
    string(STRIP "${member_size}" member_size)
    math(EXPR offset "${offset} + 60 + ${member_size} + ${member_size} % 2")
  endwhile()
endforeach()
