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
The C and C++ header of a library that renders lists of colour sources
into 32-bit ARGB pixel buffers of the caller's, with no graphics library
needed, its static library and the development link to the shared one,
with a CMake package (find_package(gradient-core)) and a pkg-config file
(gradient-core).")

  # The shared core as Debian ships a library: the package named after the
  # soname, its symbols file (the exports with the version that brought
  # each), shlibs, and ldconfig run through a trigger. CPack would add
  # maintainer scripts that call ldconfig to a package it runs
  # dpkg-shlibdeps for, and its dpkg-shlibdeps cannot see the shared
  # library's shlibs: the packages with the library and the Python module
  # on it get their Depends from dpkg-shlibdeps on the built files when the
  # packages are made (cpack_depends.cmake).
  if(GRADIENT_SHARED)
    set(CPACK_DEBIAN_CORE_PACKAGE_DEPENDS "libgradient-core1 (= ${PROJECT_VERSION})")
    set(CPACK_DEBIAN_CORE_RUNTIME_PACKAGE_NAME libgradient-core1)
    set(CPACK_DEBIAN_CORE_RUNTIME_PACKAGE_SECTION libs)
    set(CPACK_DEBIAN_CORE_RUNTIME_PACKAGE_SHLIBDEPS OFF)
    # CPack takes control files by their names.
    set(control ${CMAKE_CURRENT_BINARY_DIR}/libgradient-core1)
    configure_file(cmake/debian/libgradient-core1.symbols ${control}/symbols COPYONLY)
    configure_file(cmake/debian/libgradient-core1.triggers ${control}/triggers COPYONLY)
    file(WRITE ${control}/shlibs
      "libgradient-core ${PROJECT_VERSION_MAJOR} libgradient-core1 (>= ${PROJECT_VERSION})\n")
    set(CPACK_DEBIAN_CORE_RUNTIME_PACKAGE_CONTROL_EXTRA ${control}/symbols ${control}/shlibs ${control}/triggers)
    set(shlibdeps ${CMAKE_CURRENT_BINARY_DIR}/shlibdeps)
    file(GENERATE OUTPUT ${shlibdeps}/core_runtime.txt CONTENT "$<TARGET_FILE:gradient_core_shared>")
    if(TARGET gradient_engine_module)
      file(GENERATE OUTPUT ${shlibdeps}/python.txt CONTENT "$<TARGET_FILE:gradient_engine_module>")
    endif()
    set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/cpack_depends.cmake)
    configure_file(cmake/cpack_depends.cmake.in ${CPACK_PROJECT_CONFIG_FILE} @ONLY)
    set(CPACK_DEBIAN_CORE_RUNTIME_DESCRIPTION "colour-gradient engine for any program (shared library)
A library that renders lists of colour sources into 32-bit ARGB pixel
buffers of the caller's, with no graphics library needed, on every core
and on the widest vector path the processor has; usable from C, C++ and
any language's foreign function interface.")
  endif()

  if(TARGET gradient_engine_module)
    set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-gradient-engine)
    set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
    set(CPACK_DEBIAN_PYTHON_PACKAGE_SHLIBDEPS OFF)
    set(CPACK_DEBIAN_PYTHON_PACKAGE_SUGGESTS "python3-dask, python3-distributed, python3-zarr, python3-pil")
    # Byte-compiled at installation and cleaned at removal by python3's own
    # py3compile and py3clean, as dh_python3 has Debian's Python packages do.
    set(CPACK_DEBIAN_PYTHON_PACKAGE_CONTROL_EXTRA
      ${CMAKE_CURRENT_SOURCE_DIR}/cmake/debian/python3-gradient-engine/postinst
      ${CMAKE_CURRENT_SOURCE_DIR}/cmake/debian/python3-gradient-engine/prerm)
    set(CPACK_DEBIAN_PYTHON_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
    set(CPACK_DEBIAN_PYTHON_DESCRIPTION "colour-gradient engine for Python
The module gradient_engine renders lists of colour sources, or scene texts
of source_list_add calls, into numpy arrays of RGB or RGBA bytes, on every
core with the GIL released, and pictures too large for one machine as Dask
arrays, block by block on any scheduler.")
  endif()

  set(CPACK_DEBIAN_DEV_PACKAGE_NAME libgradient-dev)
  set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
  set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "libgradient-core-dev (= ${PROJECT_VERSION}), liballegro4-dev")
  set(CPACK_DEBIAN_DEV_DESCRIPTION "colour-gradient engine for Allegro 4 programs (development files)
A static library and its C and C++ header that render lists of colour
sources into Allegro bitmaps, with a CMake package (find_package(gradient))
and a pkg-config file (gradient).")
endif()

include(CPack)
