# Fails when an object compiled for a wide instruction set defines code that
# another object could bind to in place of its own: a weak function (W in
# nm's listing), which inline functions and template instances become, or a
# global function other than the kernel's entry point. Weak objects (V: the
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
    if(line MATCHES " T " AND NOT line MATCHES "render_span_(avx2|avx512)")
      message(FATAL_ERROR "${object} defines a global other than its kernel's entry point: ${line}")
    endif()
  endforeach()
endforeach()
