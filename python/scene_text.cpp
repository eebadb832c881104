// scene_text.cpp: scene texts read by gradient_render's own scene reader,
// the one place where the module uses it.
#include "scene_text.h"

#include "gil.h"
#include "scene_file.h"

#include <cstdio>
#include <string>
#include <utility>

namespace py = pybind11;

namespace gradient_python {

namespace {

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

std::vector<SourceRecord> parse_text(py::handle text) {
    if (!PyUnicode_Check(text.ptr())) {
        throw py::type_error("a scene text is a str, not " +
                             std::string(py::str(py::type::handle_of(text).attr("__name__"))));
    }
    Py_ssize_t size = 0;
    const char* utf8 = PyUnicode_AsUTF8AndSize(text.ptr(), &size);
    if (utf8 == nullptr) {
        if (!PyErr_ExceptionMatches(PyExc_UnicodeEncodeError)) {
            throw py::error_already_set();
        }
        PyErr_Clear();
        throw_surrogate_error(text);
    }
    const std::string bytes(utf8, static_cast<size_t>(size));
    std::vector<SourceRecord> records;
    SceneError error;
    const bool parsed = without_gil([&] { return parse_scene(bytes, &records, &error); });
    if (!parsed) {
        throw_scene_error(error.line, error.column, error.message);
    }
    return records;
}

std::vector<SourceRecord> scene_records(py::handle scene) {
    return PyUnicode_Check(scene.ptr()) ? parse_text(scene) : records_of(scene);
}

}  // namespace gradient_python
