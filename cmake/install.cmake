# What `cmake --install` puts under the prefix. On Linux: the demo, and the
# engine for other programs (static library, header, CMake package and
# pkg-config file). In the Windows cross build: the demo and its README, at
# the top of the folder, as the zip archive carries them.
if(WIN32)
  install(TARGETS gradient_demo RUNTIME DESTINATION . COMPONENT demo)
  install(FILES README.md DESTINATION . COMPONENT demo)
  return()
endif()

install(TARGETS gradient_demo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT demo)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/gradient-demo COMPONENT demo)

set(gradient_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/gradient)
install(TARGETS gradient EXPORT gradientTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
install(FILES gradient/gradient.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/gradient COMPONENT dev)
install(EXPORT gradientTargets NAMESPACE gradient:: DESTINATION ${gradient_package_dir} COMPONENT dev)

include(CMakePackageConfigHelpers)
configure_package_config_file(cmake/gradientConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/gradientConfig.cmake
  INSTALL_DESTINATION ${gradient_package_dir})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/gradientConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${CMAKE_CURRENT_BINARY_DIR}/gradientConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/gradientConfigVersion.cmake
  DESTINATION ${gradient_package_dir} COMPONENT dev)

# The pkg-config file finds the prefix from its own place, so that the
# installed tree can be moved.
file(RELATIVE_PATH gradient_pc_to_prefix
  ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
# A path up to an enclosing folder comes with a trailing slash ("../../../").
string(REGEX REPLACE "/$" "" gradient_pc_to_prefix "${gradient_pc_to_prefix}")
configure_file(cmake/gradient.pc.in ${CMAKE_CURRENT_BINARY_DIR}/gradient.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/gradient.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)
