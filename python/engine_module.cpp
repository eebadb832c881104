// engine_module.cpp: gradient_engine._engine, the extension behind the
// Python package: the version, the vector path, the enumerations of core.h,
// Source, parse, render, Picture and source_at. Everything here is what gradient_engine
// exports; the package's __init__.py documents it.
#include "arguments.h"
#include "core.h"
#include "kept_picture.h"
#include "rgb_render.h"
#include "scene_text.h"
#include "source_record.h"

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

namespace py = pybind11;

PYBIND11_MODULE(_engine, module) {
    module.attr("__version__") = GRADIENT_VERSION;

    module.attr("SOURCE_CONSTANT") = static_cast<int>(SOURCE_CONSTANT);
    module.attr("SOURCE_POINT") = static_cast<int>(SOURCE_POINT);
    module.attr("SOURCE_HORIZONTAL") = static_cast<int>(SOURCE_HORIZONTAL);
    module.attr("SOURCE_VERTICAL") = static_cast<int>(SOURCE_VERTICAL);
    module.attr("BLEND_ADD") = static_cast<int>(BLEND_ADD);
    module.attr("BLEND_SUBTRACT") = static_cast<int>(BLEND_SUBTRACT);

    module.def("simd_path", [] { return gradient_simd_path(); },
               "The vector path the engine renders on: \"sse2\", \"avx2\" or \"avx512\".");

    gradient_python::define_source(module);

    module.def(
        "parse",
        [](py::handle text) {
            const std::vector<gradient_python::SourceRecord> records = gradient_python::parse_text(text);
            py::list sources;
            for (const gradient_python::SourceRecord& record : records) {
                sources.append(py::cast(record));
            }
            return sources;
        },
        py::arg("text"),
        "The sources of a scene text, the source_list_add calls that gradient_render reads, in their "
        "order; SceneError where it does not parse.");

    gradient_python::define_kept_picture(module);

    module.def(
        "check_region",
        [](py::handle width, py::handle height, py::handle left, py::handle top) {
            gradient_python::region_argument(width, height, left, top);
        },
        py::arg("width"), py::arg("height"), py::arg("left") = 0, py::arg("top") = 0,
        "Raises what render raises for the size and place of a picture.");

    module.def("render", &gradient_python::render, py::arg("scene"), py::arg("width"), py::arg("height"),
               py::kw_only(), py::arg("left") = 0, py::arg("top") = 0, py::arg("threads") = 1,
               py::arg("out") = py::none(),
               "The width x height picture of scene (a text or a sequence of Source) whose top-left pixel is "
               "(left, top), as a (height, width, 3) uint8 RGB array, or written into out.");
}
