# SPDX-License-Identifier: MIT
# What is built must not depend on the folder it was built in: the source
# file names it keeps (the call sites of a fatal report) are written relative
# to the top folder, so that two checkouts give the same bytes. Included by
# the program's build and by the web page's.
include(CheckCXXCompilerFlag)

get_filename_component(quelmar_top_folder "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
check_cxx_compiler_flag(-ffile-prefix-map=a=b QUELMAR_HAS_FILE_PREFIX_MAP)
if(QUELMAR_HAS_FILE_PREFIX_MAP)
  add_compile_options(-ffile-prefix-map=${quelmar_top_folder}=.)
endif()
