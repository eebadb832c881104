# Packages made by CPack (see scripts/package), at the project's version. On
# Linux, two Debian packages: gradient-demo with the program, libgradient-dev
# with the engine for developers. In the Windows cross build, a zip archive of
# the program, the only component installed there.
set(CPACK_PACKAGE_NAME gradient)
set(CPACK_PACKAGE_CONTACT "gradient developers")
set(CPACK_RESOURCE_FILE_README ${CMAKE_CURRENT_SOURCE_DIR}/README.md)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Colour-gradient demonstration program")
  set(CPACK_PACKAGE_FILE_NAME gradient-demo-${PROJECT_VERSION}-win64)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  # Runtime dependencies worked out by dpkg-shlibdeps from the program.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

  # Each package's description: its summary line, then the long text. There
  # is no common summary, which CPack would put before each.
  set(CPACK_DEBIAN_DEMO_PACKAGE_NAME gradient-demo)
  set(CPACK_DEBIAN_DEMO_PACKAGE_SECTION games)
  set(CPACK_DEBIAN_DEMO_DESCRIPTION "colour-gradient demonstration program
Shows two colour gradients computed by a gradient engine from lists of
colour sources. The space bar leads from the first to the second; Escape
or the window's close button quits.")

  set(CPACK_DEBIAN_DEV_PACKAGE_NAME libgradient-dev)
  set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
  set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS liballegro4-dev)
  set(CPACK_DEBIAN_DEV_DESCRIPTION "colour-gradient engine for Allegro 4 programs (development files)
A static library and its C and C++ header that render lists of colour
sources into Allegro bitmaps, with a CMake package (find_package(gradient))
and a pkg-config file (gradient).")
endif()

include(CPack)
