# The core as a shared library too, libgradient-core.so.1 (soname with the
# major version; libgradient-core.so the development link), for programs
# that share one copy and for other languages' foreign function interfaces.
# It is the static library's own objects linked whole, so that both are the
# same code built with the same options, and it exports the functions that
# core.h declares and nothing else: a version script made from the header
# keeps them global, under the version node GRADIENT_CORE_1, and every other
# symbol local. The build checks the exports against the header
# (check_exported_symbols.cmake); cmake/debian/libgradient-core1.symbols
# lists them for Debian's package.

# A declaration starts a line with its return type, then the function's
# name and its opening parenthesis; nothing else in core.h does.
set(gradient_core_header ${CMAKE_CURRENT_SOURCE_DIR}/gradient/core.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${gradient_core_header})
set(gradient_declaration "^[A-Za-z][A-Za-z0-9_ *]*[ *]([a-z_][a-z0-9_]*)\\(")
file(STRINGS ${gradient_core_header} gradient_declarations REGEX "${gradient_declaration}")
set(gradient_core_api "")
foreach(line IN LISTS gradient_declarations)
  string(REGEX MATCH "${gradient_declaration}" unused "${line}")
  list(APPEND gradient_core_api ${CMAKE_MATCH_1})
endforeach()
list(JOIN gradient_core_api ";\n    " gradient_core_globals)
set(gradient_version_script ${CMAKE_CURRENT_BINARY_DIR}/gradient-core.map)
file(CONFIGURE OUTPUT ${gradient_version_script} CONTENT "GRADIENT_CORE_1 {
  global:
    ${gradient_core_globals};
  local:
    *;
};
")

# Its code is all in the static library; CMake wants a source of its own.
set(gradient_shared_source ${CMAKE_CURRENT_BINARY_DIR}/gradient_core_shared.cpp)
file(CONFIGURE OUTPUT ${gradient_shared_source} CONTENT "// The static library's objects, linked whole.\n")
add_library(gradient_core_shared SHARED ${gradient_shared_source})
add_library(gradient::core_shared ALIAS gradient_core_shared)
target_link_libraries(gradient_core_shared PRIVATE -Wl,--whole-archive gradient_core -Wl,--no-whole-archive)
target_link_options(gradient_core_shared PRIVATE "LINKER:--version-script=${gradient_version_script}")
target_include_directories(gradient_core_shared PUBLIC
  $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/gradient>
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
set_target_properties(gradient_core_shared PROPERTIES
  OUTPUT_NAME gradient-core EXPORT_NAME core_shared
  VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR}
  LINK_DEPENDS ${gradient_version_script})

set(gradient_exports_checked ${CMAKE_CURRENT_BINARY_DIR}/gradient-core-exports.checked)
add_custom_command(OUTPUT ${gradient_exports_checked}
  COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DLIBRARY=$<TARGET_FILE:gradient_core_shared>
    "-DAPI=${gradient_core_api}" -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/check_exported_symbols.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${gradient_exports_checked}
  DEPENDS gradient_core_shared cmake/check_exported_symbols.cmake VERBATIM)
add_custom_target(gradient_core_exports_checked ALL DEPENDS ${gradient_exports_checked})
