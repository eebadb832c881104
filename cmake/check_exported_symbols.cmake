# Fails when the shared library's dynamic symbol table differs from core.h:
# a defined symbol other than the header's functions (a helper of the
# engine's, a C++ library instance, a wide kernel's entry point) that a
# program could bind to, or a function of the header that it does not
# export. The version node's own name (an absolute symbol) is no export.
# Run as: cmake -DNM=nm -DLIBRARY=libgradient-core.so -DAPI="f;g" -P check_exported_symbols.cmake
cmake_minimum_required(VERSION 3.16)
execute_process(COMMAND ${NM} --dynamic --defined-only ${LIBRARY}
  OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} could not read ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(exported "")
foreach(line IN LISTS lines)
  if(line STREQUAL "" OR line MATCHES " A GRADIENT_CORE_[0-9]+$")
    continue()
  endif()
  if(NOT line MATCHES "^[0-9a-f]* [A-Za-z] ([^@]+)@@GRADIENT_CORE_[0-9]+$")
    message(FATAL_ERROR "${LIBRARY} exports a symbol outside its version node: ${line}")
  endif()
  set(name ${CMAKE_MATCH_1})
  if(NOT name IN_LIST API)
    message(FATAL_ERROR "${LIBRARY} exports ${name}, which core.h does not declare")
  endif()
  list(APPEND exported ${name})
endforeach()
foreach(name IN LISTS API)
  if(NOT name IN_LIST exported)
    message(FATAL_ERROR "${LIBRARY} does not export ${name}, which core.h declares")
  endif()
endforeach()
