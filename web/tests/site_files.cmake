# cmake -DSITE_DIR=... -DEXPECTED=a;b;... -P site_files.cmake
# Fails unless SITE_DIR holds exactly the files EXPECTED, and no folder.
file(GLOB present RELATIVE ${SITE_DIR} ${SITE_DIR}/*)
list(SORT present)
list(SORT EXPECTED)
if(NOT present STREQUAL EXPECTED)
  message(FATAL_ERROR "the site folder ${SITE_DIR} holds\n  ${present}\nnot\n  ${EXPECTED}")
endif()
message(STATUS "the site folder holds only: ${present}")
