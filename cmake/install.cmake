# What `cmake --install` puts under the prefix, by component, one component
# a package (see packaging.cmake):
#   demo  the program                                      gradient-demo
#   tools gradient_render                                  gradient-tools
#   core  the engine without Allegro: libgradient-core.a,  libgradient-core-dev
#         the development link libgradient-core.so,
#         <gradient/core.h>, the CMake package gradient-core (gradient::core,
#         gradient::core_shared) and gradient-core.pc
#   core_runtime  the shared core libgradient-core.so.1    libgradient-core1
#   python  the Python package gradient_engine              python3-gradient-engine
#   dev   the renderer into Allegro bitmaps: libgradient.a, libgradient-dev
#         <gradient/gradient.h>, the CMake package gradient (gradient::gradient)
#         and gradient.pc
# In the Windows cross build: the demo and its README, at the top of the
# folder, as the zip archive carries them.
if(WIN32)
  if(GRADIENT_ALLEGRO)
    install(TARGETS gradient_demo RUNTIME DESTINATION . COMPONENT demo)
    install(FILES README.md DESTINATION . COMPONENT demo)
  endif()
  return()
endif()

include(CMakePackageConfigHelpers)

# Each package's own documents, where Debian keeps them: the README, the
# copyright and the changelog.
set(gradient_changelog_gz ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${gradient_changelog_gz}
  COMMAND ${GZIP} -9nc ${CMAKE_CURRENT_SOURCE_DIR}/cmake/debian/changelog > ${gradient_changelog_gz}
  DEPENDS cmake/debian/changelog VERBATIM)
add_custom_target(changelog ALL DEPENDS ${gradient_changelog_gz})
function(gradient_install_package_documents component package)
  set(folder ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package})
  install(FILES README.md cmake/debian/copyright ${gradient_changelog_gz} DESTINATION ${folder} COMPONENT ${component})
endfunction()

# A pkg-config file finds the prefix from its own place, so that the
# installed tree can be moved.
file(RELATIVE_PATH gradient_pc_to_prefix
  ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
# A path up to an enclosing folder comes with a trailing slash ("../../../").
string(REGEX REPLACE "/$" "" gradient_pc_to_prefix "${gradient_pc_to_prefix}")

# -lgradient-core links the shared core where there is one, and the static
# one with --static (a program linked with -static); the static one alone
# needs the maths and thread libraries always.
if(GRADIENT_SHARED)
  set(gradient_core_pc_libs "")
  set(gradient_core_pc_private " -lm -lpthread")
else()
  set(gradient_core_pc_libs " -lm -lpthread")
  set(gradient_core_pc_private "")
endif()

# A CMake package: its targets, a config file from cmake/NAMEConfig.cmake.in
# and a version file, and a pkg-config file from cmake/PC_NAME.pc.in.
function(gradient_install_cmake_package name export component pc_name)
  set(folder ${CMAKE_INSTALL_LIBDIR}/cmake/${name})
  install(EXPORT ${export} NAMESPACE gradient:: DESTINATION ${folder} COMPONENT ${component})
  configure_package_config_file(cmake/${name}Config.cmake.in
    ${CMAKE_CURRENT_BINARY_DIR}/${name}Config.cmake INSTALL_DESTINATION ${folder})
  write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/${name}ConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${name}Config.cmake ${CMAKE_CURRENT_BINARY_DIR}/${name}ConfigVersion.cmake
    DESTINATION ${folder} COMPONENT ${component})
  configure_file(cmake/${pc_name}.pc.in ${CMAKE_CURRENT_BINARY_DIR}/${pc_name}.pc @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${pc_name}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
    COMPONENT ${component})
endfunction()

set(gradient_man_dir ${CMAKE_INSTALL_MANDIR}/man1)

# Installed stripped (as the packages install them), the programs and the
# static libraries also lose their .comment and .note sections, the
# compilers' and linker's names, which Debian's packages do without: dh_strip
# removes them, strip alone does not. The archives keep no time stamps (-D).
function(gradient_install_without_unneeded_sections target folder component)
  set(installed "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${folder}/$<TARGET_FILE_NAME:${target}>")
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" -D --remove-section=.comment --remove-section=.note
        \"${installed}\" RESULT_VARIABLE gradient_objcopy_result)
      if(NOT gradient_objcopy_result EQUAL 0)
        message(FATAL_ERROR \"objcopy could not remove the unneeded sections of ${installed}\")
      endif()
    endif()" COMPONENT ${component})
endfunction()

# A program into bin/.
function(gradient_install_program target component)
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${component})
  gradient_install_without_unneeded_sections(${target} ${CMAKE_INSTALL_BINDIR} ${component})
endfunction()

# The core.
install(TARGETS gradient_core EXPORT gradientCoreTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT core)
gradient_install_without_unneeded_sections(gradient_core ${CMAKE_INSTALL_LIBDIR} core)
install(FILES gradient/core.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/gradient COMPONENT core)
gradient_install_cmake_package(gradient-core gradientCoreTargets core gradient-core)
gradient_install_package_documents(core libgradient-core-dev)

if(GRADIENT_SHARED)
  install(TARGETS gradient_core_shared EXPORT gradientCoreTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT core_runtime NAMELINK_COMPONENT core)
  gradient_install_without_unneeded_sections(gradient_core_shared ${CMAKE_INSTALL_LIBDIR} core_runtime)
  gradient_install_package_documents(core_runtime libgradient-core1)
endif()

if(TARGET gradient_engine_module)
  set(gradient_python_package ${GRADIENT_PYTHON_DIR}/gradient_engine)
  install(TARGETS gradient_engine_module LIBRARY DESTINATION ${gradient_python_package} COMPONENT python)
  gradient_install_without_unneeded_sections(gradient_engine_module ${gradient_python_package} python)
  install(DIRECTORY python/gradient_engine/ DESTINATION ${gradient_python_package} COMPONENT python
    FILES_MATCHING PATTERN "*.py" PATTERN "*.pyi" PATTERN py.typed PATTERN __pycache__ EXCLUDE)
  gradient_install_package_documents(python python3-gradient-engine)
endif()

if(GRADIENT_BUILD_TOOLS)
  gradient_install_program(gradient_render tools)
  install(FILES ${CMAKE_BINARY_DIR}/docs/man/gradient_render.1.gz DESTINATION ${gradient_man_dir} COMPONENT tools)
  gradient_install_package_documents(tools gradient-tools)
endif()

if(GRADIENT_ALLEGRO)
  gradient_install_program(gradient_demo demo)
  install(FILES ${CMAKE_BINARY_DIR}/docs/man/gradient_demo.1.gz DESTINATION ${gradient_man_dir} COMPONENT demo)
  gradient_install_package_documents(demo gradient-demo)

  install(TARGETS gradient EXPORT gradientTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
  gradient_install_without_unneeded_sections(gradient ${CMAKE_INSTALL_LIBDIR} dev)
  install(FILES gradient/gradient.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/gradient COMPONENT dev)
  gradient_install_cmake_package(gradient gradientTargets dev gradient)
  gradient_install_package_documents(dev libgradient-dev)
endif()
