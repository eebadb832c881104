# Packages made by CPack (see scripts/package), at the project's version. On
# Linux, one Debian package a component of install.cmake. In the Windows cross
# build, a zip archive of the program, the only component installed there.
set(CPACK_PACKAGE_NAME gradient)
set(CPACK_PACKAGE_VENDOR "The gradient developers")
set(CPACK_PACKAGE_CONTACT "The gradient developers <gradient@example.org>")
set(CPACK_RESOURCE_FILE_README ${CMAKE_CURRENT_SOURCE_DIR}/README.md)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_HOMEPAGE_URL "")

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Colour-gradient demonstration program")
  set(CPACK_PACKAGE_FILE_NAME gradient-demo-${PROJECT_VERSION}-win64)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  # Programs and libraries without their debugging symbols.
  set(CPACK_STRIP_FILES ON)
  # Runtime dependencies worked out by dpkg-shlibdeps from the programs.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

  # Each package's description: its summary line, then the long text. There
  # is no common summary, which CPack would put before each.
  set(CPACK_DEBIAN_DEMO_PACKAGE_NAME gradient-demo)
  set(CPACK_DEBIAN_DEMO_PACKAGE_SECTION graphics)
  set(CPACK_DEBIAN_DEMO_DESCRIPTION "colour-gradient demonstration program
Shows two colour gradients computed by a gradient engine from lists of
colour sources. The space bar leads from the first to the second; Escape
or the window's close button quits.")

  set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME gradient-tools)
  set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION graphics)
  set(CPACK_DEBIAN_TOOLS_DESCRIPTION "render colour-gradient scenes into PNG pictures
gradient_render reads a scene file, the source_list_add calls that a C
program makes to build a list of colour sources, and writes the picture
that the gradient engine makes of it as a PNG file, whole or a tile at a
time.")

  set(CPACK_DEBIAN_CORE_PACKAGE_NAME libgradient-core-dev)
  set(CPACK_DEBIAN_CORE_PACKAGE_SECTION libdevel)
  set(CPACK_DEBIAN_CORE_DESCRIPTION "colour-gradient engine for any program (development files)
A static library and its C and C++ header that render lists of colour
sources into 32-bit ARGB pixel buffers of the caller's, with no graphics
library needed, with a CMake package (find_package(gradient-core)) and a
pkg-config file (gradient-core).")

  set(CPACK_DEBIAN_DEV_PACKAGE_NAME libgradient-dev)
  set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
  set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "libgradient-core-dev (= ${PROJECT_VERSION}), liballegro4-dev")
  set(CPACK_DEBIAN_DEV_DESCRIPTION "colour-gradient engine for Allegro 4 programs (development files)
A static library and its C and C++ header that render lists of colour
sources into Allegro bitmaps, with a CMake package (find_package(gradient))
and a pkg-config file (gradient).")
endif()

include(CPack)
