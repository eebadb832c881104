// arguments.cpp: Python values read as the engine's, and the core's
// refusals raised by their kind.
#include "arguments.h"

#include "gil.h"
#include "scene_file.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>

namespace py = pybind11;

namespace gradient_python {

namespace {

// Imports SceneError from the Python package on each call, builds it from line, column and reason,
// and sets it as the pending error. Throwing error_already_set then makes pybind11 raise that
// pending exception instead of translating a C++ one.
[[noreturn]] void throw_scene_error(int line, int column, const std::string& reason) {
    py::object scene_error = py::module_::import("gradient_engine._scene_error").attr("SceneError");
    PyErr_SetObject(scene_error.ptr(), scene_error(line, column, reason).ptr());
    throw py::error_already_set();
}

// A str with a lone surrogate has no UTF-8 bytes: refused as the reader
// refuses a byte it does not take, at its line and column (UTF-8 bytes
// from 1, those before it counted as UTF-8 would).
[[noreturn]] void throw_surrogate_error(py::handle text) {
    PyObject* const string = text.ptr();
    const Py_ssize_t length = PyUnicode_GET_LENGTH(string);
    int line = 1;
    int column = 1;
    // Columns count UTF-8 bytes, and a newline starts the next line at column 1. For "aé" followed
    // by a surrogate, 'a' takes column 1 and 'é' takes two bytes, so the surrogate is reported at
    // column 4.
    for (Py_ssize_t i = 0; i < length; ++i) {
        const Py_UCS4 code = PyUnicode_READ_CHAR(string, i);
        if (code >= 0xD800 && code <= 0xDFFF) {
            char name[16];
            std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code));
            throw_scene_error(line, column, std::string("lone surrogate ") + name + " is not text");
        }
        if (code == '\n') {
            ++line;
            column = 1;
        } else {
            column += code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
        }
    }
    throw py::error_already_set();
}

}  // namespace

// Reads the kind and reason the core recorded for its last failed call, so it means something only
// when called right after that call.
Refusal last_refusal() { return Refusal{gradient_refusal_kind(), gradient_refusal()}; }

std::string type_name(py::handle value) { return py::str(py::type::handle_of(value).attr("__name__")); }

int32_t int32_argument(py::handle value, const char* name) {
    // PyIndex_Check accepts int, bool and anything with __index__, but not float, so 3.0 is a
    // TypeError rather than being truncated.
    if (!PyIndex_Check(value.ptr())) {
        throw py::type_error(std::string(name) + " must be an integer, not " + type_name(value));
    }
    const py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
    if (!index) {
        throw py::error_already_set();
    }
    int overflow = 0;
    const long long number = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
    // -1 is also a valid result, so it is an error only when an exception is pending.
    if (number == -1 && PyErr_Occurred()) {
        throw py::error_already_set();
    }
    // Two cases give the same ValueError: a value beyond long long, flagged through overflow, and
    // a value like 2147483648 that fits long long but not int32. The message shows the index's
    // str, not the original object.
    if (overflow != 0 || number < std::numeric_limits<int32_t>::min() ||
        number > std::numeric_limits<int32_t>::max()) {
        throw py::value_error(std::string(name) + " must be from -2147483648 to 2147483647, not " +
                              std::string(py::str(index)));
    }
    return static_cast<int32_t>(number);
}

float float_argument(py::handle value, const char* name) {
    PyNumberMethods* number = Py_TYPE(value.ptr())->tp_as_number;
    // A str is refused first. A type with neither nb_float nor nb_index is a TypeError before any
    // conversion is tried.
    if (PyUnicode_Check(value.ptr()) || number == nullptr ||
        (number->nb_float == nullptr && number->nb_index == nullptr)) {
        throw py::type_error(std::string(name) + " must be a real number, not " + type_name(value));
    }
    const double real = PyFloat_AsDouble(value.ptr());
    if (real == -1.0 && PyErr_Occurred()) {
        // A huge int such as 10**400 makes PyFloat_AsDouble raise OverflowError, which is turned
        // into a ValueError naming the argument. Any other error passes through as it is.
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
    // Infinities and NaN skip this check and the one below, and the final cast keeps them.
    if (std::isfinite(real) && std::fabs(real) >= beyond) {
        throw py::value_error(std::string(name) + " " + std::string(py::repr(py::float_(real))) +
                              " is outside the range of float");
    }
    // A finite value between the largest float and beyond is clamped to the largest float with its
    // sign, which is where rounding to nearest lands.
    if (std::isfinite(real) && std::fabs(real) > static_cast<double>(std::numeric_limits<float>::max())) {
        return real < 0 ? -std::numeric_limits<float>::max() : std::numeric_limits<float>::max();
    }
    return static_cast<float>(real);
}

SceneText SceneText::read(py::handle text) {
    if (!PyUnicode_Check(text.ptr())) {
        throw py::type_error("a scene text is a str, not " +
                             std::string(py::str(py::type::handle_of(text).attr("__name__"))));
    }
    Py_ssize_t size = 0;
    // The UTF-8 buffer belongs to the str, so it is copied into bytes before the GIL is released
    // for parsing.
    const char* utf8 = PyUnicode_AsUTF8AndSize(text.ptr(), &size);
    if (utf8 == nullptr) {
        // Only an encode error, which a lone surrogate causes, becomes a SceneError; any other
        // pending error, such as MemoryError, propagates.
        if (!PyErr_ExceptionMatches(PyExc_UnicodeEncodeError)) {
            throw py::error_already_set();
        }
        PyErr_Clear();
        throw_surrogate_error(text);
    }
    const std::string bytes(utf8, static_cast<size_t>(size));
    std::vector<SceneSource> records;
    SceneError error;
    // parse_scene runs without the GIL and only fills records and error; both are read after the
    // GIL is back.
    const bool parsed = without_gil([&] { return parse_scene(bytes, &records, &error); });
    if (!parsed) {
        throw_scene_error(error.line, error.column, error.message);
    }
    return {records};
}

Scene Scene::read(py::handle scene) {
    return {PyUnicode_Check(scene.ptr()) ? SceneText::read(scene).records : Sources::read(scene).records};
}

Sources Sources::read(py::handle sources) {
    // A str is iterable, so it is excluded explicitly; otherwise its characters would be taken as
    // items.
    if (PyUnicode_Check(sources.ptr()) || !py::isinstance<py::iterable>(sources)) {
        throw py::type_error("a scene is a text or a sequence of gradient_engine.Source, not " + type_name(sources));
    }
    std::vector<SceneSource> records;
    for (py::handle item : py::reinterpret_borrow<py::iterable>(sources)) {
        if (!py::isinstance<SceneSource>(item)) {
            throw py::type_error("a scene's items are gradient_engine.Source, not " + type_name(item));
        }
        // initialised refuses an item made without __init__ before its record is copied into the
        // vector.
        records.push_back(initialised<SceneSource>(item));
    }
    return {records};
}

StoredSource StoredSource::read(py::handle source) {
    if (!py::isinstance<SceneSource>(source)) {
        throw py::type_error("source must be a gradient_engine.Source, not " + type_name(source));
    }
    StoredSource stored{};
    scene_source_record(&initialised<SceneSource>(source), &stored.record);
    return stored;
}

Box Box::read(py::handle value) {
    // A str is a sequence too, so it is refused here. The length is checked before any item is
    // read, and each coordinate's error names that coordinate.
    if (PyUnicode_Check(value.ptr()) || !py::isinstance<py::sequence>(value) || py::len(value) != 4) {
        throw py::type_error("box must be a sequence (left, top, width, height), not " + type_name(value));
    }
    const auto items = py::reinterpret_borrow<py::sequence>(value);
    return {GradientBox{int32_argument(items[0], "box's left"), int32_argument(items[1], "box's top"),
                       int32_argument(items[2], "box's width"), int32_argument(items[3], "box's height")}};
}

ScopedList::ScopedList(const std::vector<SceneSource>& records) {
    // A false result from add means a record could not be allocated. Throwing last_refusal lets
    // the module's translator raise it by its kind.
    if (!add(records.data(), records.size())) {
        throw last_refusal();
    }
}

}  // namespace gradient_python
