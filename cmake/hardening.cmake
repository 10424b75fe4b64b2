# SPDX-License-Identifier: MIT
# Compiler and linker options every build gets, after project(): the source
# paths of cmake/source_paths.cmake, and the hardening.
#
# QUELMAR_HARDENING (set before project() in the top CMakeLists.txt, where
# the flags a packager gave can still be told apart) adds the hardening of
# a Debian package built with hardening=+all.
include(CheckCXXCompilerFlag)
include(${CMAKE_CURRENT_LIST_DIR}/source_paths.cmake)

if(QUELMAR_HARDENING AND MSVC)
  # MSVC's own: buffer security checks and control-flow guard.
  add_compile_options(/GS /guard:cf)
  add_link_options(/guard:cf /DYNAMICBASE /NXCOMPAT)
elseif(QUELMAR_HARDENING)
  add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
  # The checked string and memory functions need the optimiser: not in a
  # Debug build (glibc would warn, and warnings may be errors).
  add_compile_definitions(
    $<$<OR:$<CONFIG:Release>,$<CONFIG:RelWithDebInfo>,$<CONFIG:MinSizeRel>>:_FORTIFY_SOURCE=2>)
  # Windows probes every stack page itself (__chkstk); mingw's gcc 12 also
  # fails on the option with its exception tables.
  check_cxx_compiler_flag(-fstack-clash-protection QUELMAR_HAS_STACK_CLASH_PROTECTION)
  if(QUELMAR_HAS_STACK_CLASH_PROTECTION AND NOT WIN32)
    add_compile_options(-fstack-clash-protection)
  endif()
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86)$")
    check_cxx_compiler_flag(-fcf-protection QUELMAR_HAS_CF_PROTECTION)
    if(QUELMAR_HAS_CF_PROTECTION)
      add_compile_options(-fcf-protection)
    endif()
  endif()
  if(MINGW)
    # mingw's stack protector and checked functions live in libssp, which
    # the option given to the link brings in.
    add_link_options(-fstack-protector-strong)
  endif()
  if(WIN32)
    # A PE file has no relro: its linker makes it relocatable with
    # address-space randomisation and no executable data (--dynamicbase,
    # --nxcompat, --high-entropy-va) by default.
  else()
    include(CheckPIESupported)
    check_pie_supported()
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    add_link_options(LINKER:-z,relro LINKER:-z,now)
  endif()
endif()
