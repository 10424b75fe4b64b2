# What `cmake --install` puts in place, and the Debian package made of it
# by `cpack -G DEB`.
include(GNUInstallDirs)

install(TARGETS quelmar RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/man/quelmar.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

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
