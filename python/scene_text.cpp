// scene_text.cpp: scene texts read by gradient_render's own scene reader,
// the one place where the module uses it.
#include "scene_text.h"

#include "scene_file.h"

#include <string>
#include <utility>

namespace py = pybind11;

namespace gradient_python {

std::vector<SourceRecord> parse_text(py::handle text) {
    if (!PyUnicode_Check(text.ptr())) {
        throw py::type_error("a scene text is a str, not " +
                             std::string(py::str(py::type::handle_of(text).attr("__name__"))));
    }
    std::string bytes = py::reinterpret_borrow<py::str>(text);
    std::vector<SourceRecord> records;
    SceneError error;
    bool parsed = false;
    {
        py::gil_scoped_release unlocked;
        parsed = parse_scene(bytes, &records, &error);
    }
    if (!parsed) {
        py::object scene_error = py::module_::import("gradient_engine._scene_error").attr("SceneError");
        PyErr_SetObject(scene_error.ptr(), scene_error(error.line, error.column, error.message).ptr());
        throw py::error_already_set();
    }
    return records;
}

std::vector<SourceRecord> scene_records(py::handle scene) {
    return PyUnicode_Check(scene.ptr()) ? parse_text(scene) : records_of(scene);
}

}  // namespace gradient_python
