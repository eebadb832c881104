# The table of vector paths, read from gradient/vector_paths.h, where it is
# defined once. gradient_vector_paths(TABLE) sets GRADIENT_VECTOR_PATHS to
# the names of the rows of GRADIENT_<TABLE>_PATHS (X86 or WASM), narrowest
# first, and for each name GRADIENT_PATH_<name>_LANES (its lane type) and
# GRADIENT_PATH_<name>_OPTIONS (its instruction-set options, with those
# that every path other than the baseline takes on this platform).
function(gradient_vector_paths table)
  file(READ "${PROJECT_SOURCE_DIR}/gradient/vector_paths.h" header)
  string(REGEX MATCH "#define GRADIENT_${table}_PATHS\\(PATH\\)[^\\\\]*(\\\\\n[^\\\\\n]*)*" block "${header}")
  string(REGEX MATCHALL "PATH\\([a-z0-9]+, [A-Za-z0-9]+, \"[^\"]*\", \"[^\"]*\"\\)" rows "${block}")
  if(NOT rows)
    message(FATAL_ERROR "no rows of GRADIENT_${table}_PATHS in gradient/vector_paths.h")
  endif()
  set(names "")
  set(first ON)
  foreach(row IN LISTS rows)
    string(REGEX MATCH "PATH\\(([a-z0-9]+), ([A-Za-z0-9]+), \"([^\"]*)\", \"([^\"]*)\"\\)" _ "${row}")
    set(name ${CMAKE_MATCH_1})
    list(APPEND names ${name})
    set(GRADIENT_PATH_${name}_LANES ${CMAKE_MATCH_2} PARENT_SCOPE)
    separate_arguments(options UNIX_COMMAND "${CMAKE_MATCH_4}")
    if(NOT first)
      # GCC 12 warns of an uninitialised value inside its own AVX-512
      # conversion intrinsics (GCC bug 105593), not in the project's code,
      # which the baseline's file compiles with every warning. On 64-bit
      # Windows the stack is aligned to 16 bytes only, and GCC does not
      # align it further for spilled wide registers: the assembler makes
      # their moves unaligned ones.
      list(APPEND options $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>
        $<$<CXX_COMPILER_ID:GNU>:-Wno-uninitialized>)
      if(WIN32)
        list(APPEND options -Wa,-muse-unaligned-vector-move)
      endif()
    endif()
    set(GRADIENT_PATH_${name}_OPTIONS "${options}" PARENT_SCOPE)
    set(first OFF)
  endforeach()
  set(GRADIENT_VECTOR_PATHS ${names} PARENT_SCOPE)
endfunction()

# A path's kernel file compiled into OBJECT library TARGET for path NAME: its
# name, lane type and lane header as the definitions that
# gradient/path_kernel.cpp (and files like it) read, and its options.
function(gradient_path_object target source name)
  add_library(${target} OBJECT ${source})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/gradient)
  target_compile_definitions(${target} PRIVATE GRADIENT_PATH=${name}
    GRADIENT_LANES=${GRADIENT_PATH_${name}_LANES} GRADIENT_LANES_HEADER="lanes_${name}.h")
  target_compile_options(${target} PRIVATE ${GRADIENT_PATH_${name}_OPTIONS})
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()
