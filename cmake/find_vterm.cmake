# SPDX-License-Identifier: MIT
# libvterm, the terminal emulator the render tests and the benchmark read
# the program's screens back through: the target quelmar_vterm, found once
# by pkg-config or else by its library and header. Neither the program nor
# its users need it.
if(NOT TARGET quelmar_vterm)
  find_package(PkgConfig QUIET)
  if(PkgConfig_FOUND)
    pkg_check_modules(VTERM QUIET IMPORTED_TARGET GLOBAL vterm)
  endif()
  if(TARGET PkgConfig::VTERM)
    add_library(quelmar_vterm INTERFACE)
    target_link_libraries(quelmar_vterm INTERFACE PkgConfig::VTERM)
  else()
    find_library(VTERM_LIBRARY vterm)
    find_path(VTERM_INCLUDE_DIR vterm.h)
    if(VTERM_LIBRARY AND VTERM_INCLUDE_DIR)
      add_library(quelmar_vterm INTERFACE)
      target_link_libraries(quelmar_vterm INTERFACE ${VTERM_LIBRARY})
      target_include_directories(quelmar_vterm SYSTEM INTERFACE ${VTERM_INCLUDE_DIR})
    endif()
  endif()
endif()
