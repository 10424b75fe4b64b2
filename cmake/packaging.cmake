# SPDX-License-Identifier: MIT
# What `cmake --install` puts in place, and the Debian package made of it
# by `cpack -G DEB`.
include(GNUInstallDirs)

set(QUELMAR_INSTALL_GAMESDIR games CACHE STRING "Where the program goes, under the prefix")
option(QUELMAR_PACKAGE_FILES
       "copyright, changelog.gz and NEWS.md in the doc folder and lintian's overrides (off where debhelper puts its own)"
       ON)
set(QUELMAR_WEB_PAGE ${PROJECT_SOURCE_DIR}/build-web/quelmar.html CACHE FILEPATH
    "The web page web/build.sh made, installed in share/quelmar/web when it is there; empty for none")

# quelmar_gzip(TARGET SOURCE OUTPUT): OUTPUT is SOURCE compressed as Debian
# wants it, at most and without a name or time inside, so the bytes do not
# depend on when or where it was made.
function(quelmar_gzip target source output)
  add_custom_command(OUTPUT ${output}
    COMMAND sh -c "gzip -9n < \"$1\" > \"$2\"" sh ${source} ${output}
    DEPENDS ${source}
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${output})
endfunction()

install(TARGETS quelmar RUNTIME DESTINATION ${QUELMAR_INSTALL_GAMESDIR})
# A stripped install (`cmake --install --strip`, the Debian package) drops
# the compilers' notes too, as Debian's own strip does.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${QUELMAR_INSTALL_GAMESDIR}/$<TARGET_FILE_NAME:quelmar>\"
      RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR \"objcopy could not drop the notes\")
    endif()
  endif()")

quelmar_gzip(quelmar_manual_page ${PROJECT_SOURCE_DIR}/man/quelmar.6 ${PROJECT_BINARY_DIR}/quelmar.6.gz)
install(FILES ${PROJECT_BINARY_DIR}/quelmar.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# The desktop entry, its AppStream metainfo and the icon, under one name.
set(QUELMAR_APP_ID org.example.quelmar)
install(FILES ${PROJECT_SOURCE_DIR}/desktop/${QUELMAR_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/desktop/${QUELMAR_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/desktop/${QUELMAR_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Looked for when installing, not when configuring: the page is built apart,
# before or after this folder. No folder is made when it is not there.
if(QUELMAR_WEB_PAGE)
  install(CODE "
    if(EXISTS \"${QUELMAR_WEB_PAGE}\")
      file(INSTALL \"${QUELMAR_WEB_PAGE}\"
           DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/quelmar/web\")
    endif()")
endif()

if(QUELMAR_PACKAGE_FILES)
  quelmar_gzip(quelmar_changelog ${PROJECT_SOURCE_DIR}/debian/changelog ${PROJECT_BINARY_DIR}/changelog.gz)
  install(FILES ${PROJECT_SOURCE_DIR}/debian/copyright ${PROJECT_BINARY_DIR}/changelog.gz
                ${PROJECT_SOURCE_DIR}/NEWS.md
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/debian/quelmar.lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME quelmar)
endif()

set(CPACK_PACKAGE_NAME quelmar)
set(CPACK_PACKAGE_VENDOR "Tobrel")
set(CPACK_PACKAGE_CONTACT "Tobrel <quelmar@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "character generator for a fantasy role-playing game, in French")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Quelmar walks the player through buying six attributes, choosing a race,\n"
    "seeing the levels and reading a one-screen coloured character sheet, on an\n"
    "80 x 25 PC text console drawn in the terminal. Every text it shows is French.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY quelmar)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries it links (libc, libstdc++, libgcc) are found by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
