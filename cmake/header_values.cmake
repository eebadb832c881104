# The values of a header's macros, for the pages made from them (the manual
# pages), so that a page restates no limit or default:
# gradient_header_values(HEADER NAME...) sets each NAME to what follows
# "#define NAME " in HEADER, and reconfigures when the header changes.
function(gradient_header_values header)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${header})
  foreach(name IN LISTS ARGN)
    file(STRINGS ${header} line REGEX "^#define ${name} ")
    if(NOT line)
      message(FATAL_ERROR "${header} defines no ${name}")
    endif()
    string(REGEX REPLACE "^#define ${name} +" "" value "${line}")
    set(${name} "${value}" PARENT_SCOPE)
  endforeach()
endfunction()
