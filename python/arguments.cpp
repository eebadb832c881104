// arguments.cpp: Python values checked and converted to the engine's types.
#include "arguments.h"

#include "core.h"

#include <cmath>
#include <limits>
#include <string>

namespace py = pybind11;

namespace gradient_python {

namespace {

std::string type_name(py::handle value) { return py::str(py::type::handle_of(value).attr("__name__")); }

}  // namespace

int32_t int32_argument(py::handle value, const char* name) {
    if (!PyIndex_Check(value.ptr())) {
        throw py::type_error(std::string(name) + " must be an integer, not " + type_name(value));
    }
    const py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
    if (!index) {
        throw py::error_already_set();
    }
    int overflow = 0;
    const long long number = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
    if (number == -1 && PyErr_Occurred()) {
        throw py::error_already_set();
    }
    if (overflow != 0 || number < std::numeric_limits<int32_t>::min() ||
        number > std::numeric_limits<int32_t>::max()) {
        throw py::value_error(std::string(name) + " must be from -2147483648 to 2147483647, not " +
                              std::string(py::str(index)));
    }
    return static_cast<int32_t>(number);
}

float float_argument(py::handle value, const char* name) {
    PyNumberMethods* number = Py_TYPE(value.ptr())->tp_as_number;
    if (PyUnicode_Check(value.ptr()) || number == nullptr || (number->nb_float == nullptr && number->nb_index == nullptr)) {
        throw py::type_error(std::string(name) + " must be a real number, not " + type_name(value));
    }
    const double real = PyFloat_AsDouble(value.ptr());
    if (real == -1.0 && PyErr_Occurred()) {
        if (PyErr_ExceptionMatches(PyExc_OverflowError)) {
            PyErr_Clear();
            throw py::value_error(std::string(name) + " is outside the range of float");
        }
        throw py::error_already_set();
    }
    // From the largest float, 2^128 - 2^104, and half its last place on, a
    // finite double rounds to no float; below, past the largest, to the
    // largest.
    const double beyond = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
    if (std::isfinite(real) && std::fabs(real) >= beyond) {
        throw py::value_error(std::string(name) + " " + std::string(py::repr(py::float_(real))) +
                              " is outside the range of float");
    }
    if (std::isfinite(real) && std::fabs(real) > static_cast<double>(std::numeric_limits<float>::max())) {
        return real < 0 ? -std::numeric_limits<float>::max() : std::numeric_limits<float>::max();
    }
    return static_cast<float>(real);
}

Region region_argument(py::handle width, py::handle height, py::handle left, py::handle top) {
    const Region region{int32_argument(width, "width"), int32_argument(height, "height"),
                        int32_argument(left, "left"), int32_argument(top, "top")};
    if (gradient_check_region(region.width, region.height, region.left, region.top) != 0) {
        throw py::value_error(gradient_refusal());
    }
    return region;
}

int32_t threads_argument(py::handle threads) {
    const int32_t count = int32_argument(threads, "threads");
    if (gradient_check_threads(count) != 0) {
        throw py::value_error(gradient_refusal());
    }
    return count;
}

}  // namespace gradient_python
