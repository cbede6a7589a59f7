# What `cmake --install` puts where, by component:
#   bloomtile         the program and bloomtile-render (where it is built),
#                     their manual pages (gzip-compressed), the copyright and
#                     changelog
#   libbloomtile-dev  the static library, its one header, a CMake package
#                     (find_package(bloomtile CONFIG)) and a pkg-config file

set(BLOOMTILE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/bloomtile)

# The programs.
install(TARGETS bloomtile RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT bloomtile)
set(BLOOMTILE_MANUAL_PAGES bloomtile)
if(TARGET bloomtile-render)
  install(TARGETS bloomtile-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT bloomtile)
  list(APPEND BLOOMTILE_MANUAL_PAGES bloomtile-render)
endif()

# Compressed at most and without a name or time stamp, so that the package
# is the same from build to build.
set(BLOOMTILE_MANUAL_PAGE_FILES)
foreach(page IN LISTS BLOOMTILE_MANUAL_PAGES)
  add_custom_command(
    OUTPUT ${PROJECT_BINARY_DIR}/${page}.1.gz
    COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/docs/${page}.1 > ${PROJECT_BINARY_DIR}/${page}.1.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/${page}.1
    VERBATIM)
  list(APPEND BLOOMTILE_MANUAL_PAGE_FILES ${PROJECT_BINARY_DIR}/${page}.1.gz)
endforeach()
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/changelog.gz
  COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/docs/changelog > ${PROJECT_BINARY_DIR}/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/changelog
  VERBATIM)
add_custom_target(bloomtile_docs ALL
                  DEPENDS ${BLOOMTILE_MANUAL_PAGE_FILES} ${PROJECT_BINARY_DIR}/changelog.gz)
install(FILES ${BLOOMTILE_MANUAL_PAGE_FILES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT bloomtile)

# The library.
install(TARGETS bloomtile_lib EXPORT bloomtileTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libbloomtile-dev
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES include/bloomtile/bloomtile.hpp ${PROJECT_BINARY_DIR}/include/bloomtile/version.hpp
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/bloomtile
        COMPONENT libbloomtile-dev)
install(EXPORT bloomtileTargets NAMESPACE bloomtile:: DESTINATION ${BLOOMTILE_CMAKE_DIR}
        COMPONENT libbloomtile-dev)

include(CMakePackageConfigHelpers)
configure_package_config_file(cmake/bloomtileConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/bloomtileConfig.cmake
                              INSTALL_DESTINATION ${BLOOMTILE_CMAKE_DIR})
# Before 1.0 a minor version may change the interface.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/bloomtileConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/bloomtileConfig.cmake
              ${PROJECT_BINARY_DIR}/bloomtileConfigVersion.cmake
        DESTINATION ${BLOOMTILE_CMAKE_DIR} COMPONENT libbloomtile-dev)

# pkg-config paths relative to the file itself, so that the tree works
# wherever it is installed.
file(RELATIVE_PATH BLOOMTILE_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" BLOOMTILE_PC_TO_PREFIX "${BLOOMTILE_PC_TO_PREFIX}")
configure_file(cmake/bloomtile.pc.in ${PROJECT_BINARY_DIR}/bloomtile.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/bloomtile.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
        COMPONENT libbloomtile-dev)

# Each package's copyright and changelog, as Debian keeps them.
foreach(component bloomtile libbloomtile-dev)
  install(FILES docs/copyright ${PROJECT_BINARY_DIR}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${component} COMPONENT ${component})
endforeach()
