# Fails when an object compiled for a wide instruction set defines code that
# another object could bind to in place of its own: a weak function (W in
# nm's listing), which inline functions and template instances become, or any
# global function: a path's file gives its kernels through its record of
# function pointers (gradient/vector_paths.h), data of its own. Weak objects (V: the
# type descriptions of the sanitizers' checks, the unwinder's references)
# are data, alike in every copy, and are let through.
# Run as: cmake -DNM=nm -DOBJECTS="a.o;b.o" -P check_wide_symbols.cmake
foreach(object IN LISTS OBJECTS)
  execute_process(COMMAND ${NM} --defined-only ${object}
    OUTPUT_VARIABLE listing RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} could not read ${object}")
  endif()
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    if(line MATCHES " W ")
      message(FATAL_ERROR "${object} defines a weak function that baseline code could bind to: ${line}")
    endif()
    if(line MATCHES " T ")
      message(FATAL_ERROR "${object} defines a global function: ${line}")
    endif()
  endforeach()
endforeach()
