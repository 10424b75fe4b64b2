# SPDX-License-Identifier: MIT
# Read by cpack for each package it is asked for (CPACK_PROJECT_CONFIG_FILE).
# Its source packages (`cmake --build build --target package_source`) would
# be a copy of whatever the source folder holds, build folders and all; the
# release tarball is tools/release_tarball.sh's (the committed tree, the same
# bytes for a commit), so cpack makes none and says so.
if(CPACK_SOURCE_INSTALLED_DIRECTORIES)
  message(FATAL_ERROR
    "cpack makes no source package of Quelmar: the release tarball is made by\n"
    "  tools/release_tarball.sh [folder]\n"
    "(quelmar-VERSION.tar.gz of the committed tree, and its .sha256).")
endif()
