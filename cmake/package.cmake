# Debian packages, one per install component (cpack -G DEB in the build
# tree, or `cmake --workflow --preset package`): bloomtile holds the programs,
# libbloomtile-dev the library for programs that draw the tile themselves.

set(CPACK_PACKAGE_NAME bloomtile)
set(CPACK_PACKAGE_VENDOR "the bloomtile developers")
set(CPACK_PACKAGE_CONTACT "bloomtile developers <developers@bloomtile.org>")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL bloomtile libbloomtile-dev)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_DEBIAN_BLOOMTILE_PACKAGE_NAME bloomtile)
set(CPACK_DEBIAN_BLOOMTILE_PACKAGE_SECTION graphics)
# The libraries a dynamically linked program needs, worked out by dpkg-shlibdeps.
set(CPACK_DEBIAN_BLOOMTILE_PACKAGE_SHLIBDEPS ON)
# The first line of each description is the package's synopsis; CPack
# indents the rest and turns the empty line into a paragraph break. It would
# put a summary common to both packages before each, unless that summary is
# its own default.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")
set(CPACK_DEBIAN_BLOOMTILE_DESCRIPTION
    "seamless floral tile generator writing a plain PPM image
bloomtile draws a decorative pattern of sixteen large pink and sixteen
small white five-petalled flowers on a sea-green ground, in a new random
arrangement every run, and writes it to standard output as a 300 x 300
plain-text PPM image. Copies of the image laid side by side and top to
bottom join without a visible seam, so it serves as a wallpaper or page
background once converted, for instance with netpbm's pnmtopng.

bloomtile-render writes the tile of a chosen seed instead, at 300, 400, 600
or 1200 pixels a side and in a chosen format, to a file or to standard
output.")

set(CPACK_DEBIAN_LIBBLOOMTILE-DEV_PACKAGE_NAME libbloomtile-dev)
set(CPACK_DEBIAN_LIBBLOOMTILE-DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_LIBBLOOMTILE-DEV_DESCRIPTION
    "seamless floral tile generator - static library and header
bloomtile draws a decorative pattern of five-petalled flowers that tiles
without seams, as an image of 300, 400, 600 or 1200 pixels a side, written
as plain PPM or as PNG bytes that are the same on every machine.

This package holds the static C++ library, the header
<bloomtile/bloomtile.hpp>, a CMake package (find_package(bloomtile)) and a
pkg-config file, for programs that draw the tile in memory or write it to a
stream of their own. The PNG encoder, stb_image_write from libstb-dev, is
compiled into the library, privately: programs need no other package.")

# The same commit gives the same package bytes, wherever and whenever it is
# built: every time stamp in the archives is SOURCE_DATE_EPOCH, taken from
# the last commit when the environment does not set it (as Debian's
# reproducible builds do), and the package preset maps the source path out
# of the objects with -ffile-prefix-map.
configure_file(cmake/package_config.cmake.in ${PROJECT_BINARY_DIR}/package_config.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/package_config.cmake)

include(CPack)
