// arguments.h: Python values checked and converted to the engine's types,
// with Python's errors: TypeError for a value of the wrong type, ValueError
// for one outside what the engine takes, each naming the argument.
#ifndef PYTHON_ARGUMENTS_H
#define PYTHON_ARGUMENTS_H

#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>

namespace gradient_python {

// An integer (anything with __index__, bool too) within int32_t.
int32_t int32_argument(pybind11::handle value, const char* name);

// A real number (anything with __float__ or __index__) as C converts a
// double argument to float: to the nearest float, infinities and NaN kept;
// a finite value that rounds beyond float's range is refused.
float float_argument(pybind11::handle value, const char* name);

// A picture's size and place: width x height pixels from (left, top), as
// gradient_check_region takes them; ValueError with the core's reason
// otherwise.
struct Region {
    int32_t width;
    int32_t height;
    int32_t left;
    int32_t top;
};

Region region_argument(pybind11::handle width, pybind11::handle height, pybind11::handle left,
                       pybind11::handle top);

// A thread count as gradient_check_threads takes it (0: one a usable core);
// ValueError with the core's reason otherwise.
int32_t threads_argument(pybind11::handle threads);

// Memory the core could not have, with its reason: MemoryError in Python.
struct MemoryRefusal {
    std::string reason;
};

}  // namespace gradient_python

#endif
