# SPDX-License-Identifier: MIT
# What `cmake --install` puts in place, and the Debian package made of it
# by `cpack -G DEB`.
include(GNUInstallDirs)

# Every folder the install or the package makes is rwxr-xr-x, whatever the
# builder's umask (a group-writable folder in a package is an error).
set(QUELMAR_FOLDER_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${QUELMAR_FOLDER_PERMISSIONS})
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${QUELMAR_FOLDER_PERMISSIONS})

set(QUELMAR_INSTALL_GAMESDIR games CACHE STRING "Where the program goes, under the prefix")
option(QUELMAR_PACKAGE_FILES
       "copyright, changelog.gz and NEWS.md in the doc folder and lintian's overrides (off where debhelper puts its own)"
       ON)
# The web page goes into the install (and cpack's package) only when named:
# what is packed does not depend on what else lies beside the build.
set(QUELMAR_WEB_PAGE "" CACHE FILEPATH
    "The web page to install in share/quelmar/web (build-web/quelmar.html, made by web/build.sh); empty for none")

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
# before or after this folder. A page named and not there is an error.
if(QUELMAR_WEB_PAGE)
  get_filename_component(quelmar_web_page "${QUELMAR_WEB_PAGE}" ABSOLUTE BASE_DIR "${PROJECT_BINARY_DIR}")
  install(CODE "
    if(NOT EXISTS \"${quelmar_web_page}\")
      message(FATAL_ERROR \"QUELMAR_WEB_PAGE: no ${quelmar_web_page} (bash web/build.sh makes it)\")
    endif()")
  install(FILES "${quelmar_web_page}" DESTINATION ${CMAKE_INSTALL_DATADIR}/quelmar/web)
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
# Not the version of debhelper's package (debian/), whose contents differ:
# "~cpack" names this one apart, file and all (quelmar_1.4~cpack_amd64.deb),
# and sorts before it, so that a distribution's package of the same version
# replaces it.
set(CPACK_DEBIAN_PACKAGE_VERSION "${PROJECT_VERSION}~cpack")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries it links (libc, libstdc++, libgcc) are found by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The modes of the package's own members, whatever the umask.
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/deb_member_modes.cmake)

# `cpack` alone makes the Debian package; no source package (see there).
set(CPACK_GENERATOR DEB)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack_no_source.cmake)

include(CPack)
