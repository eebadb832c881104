// engine_module.cpp: gradient_engine._engine, the extension behind the
// Python package: the version, the vector path, the names of the kinds and
// modes (scene/'s), Source, parse, write, render, Picture and source_at,
// which gradient_engine exports and its __init__.py documents; and
// check_region and check_threads, private to gradient_engine.dask.
#include "arguments.h"
#include "core.h"
#include "kept_picture.h"
#include "rgb_render.h"
#include "scene_text.h"
#include "scene_names.h"
#include "scene_write.h"
#include "source_record.h"

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

namespace py = pybind11;

PYBIND11_MODULE(_engine, module) {
    module.attr("__version__") = GRADIENT_VERSION;

    for (const SceneName& name : scene_kinds) {
        module.attr(name.name) = name.value;
    }
    for (const SceneName& name : scene_modes) {
        module.attr(name.name) = name.value;
    }

    // Memory the core could not have, said with its reason.
    py::register_exception_translator([](std::exception_ptr thrown) {
        try {
            if (thrown) {
                std::rethrow_exception(thrown);
            }
        } catch (const gradient_python::MemoryRefusal& refusal) {
            PyErr_SetString(PyExc_MemoryError, refusal.reason.c_str());
        }
    });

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

    module.def(
        "write",
        [](py::handle sources) {
            const std::vector<gradient_python::SourceRecord> records = gradient_python::records_of(sources);
            std::string text;
            std::string error;
            if (!scene_write(records.data(), records.size(), &text, &error)) {
                throw py::value_error(error);
            }
            return text;
        },
        py::arg("sources"),
        "The scene text of a sequence of Source, one source_list_add call a line, the shortest that parse "
        "reads back to the same sources (gradient_render's reader, the gallery and the editor write the "
        "same); ValueError for a scale or exponent that is not finite.");

    gradient_python::define_kept_picture(module);

    module.def(
        "check_region",
        [](py::handle width, py::handle height, py::handle left, py::handle top) {
            gradient_python::region_argument(width, height, left, top);
        },
        py::arg("width"), py::arg("height"), py::arg("left") = 0, py::arg("top") = 0,
        "Raises what render raises for the size and place of a picture.");

    module.def(
        "check_threads", [](py::handle threads) { gradient_python::threads_argument(threads); },
        py::arg("threads"), "Raises what render raises for a thread count.");

    module.def("render", &gradient_python::render, py::arg("scene"), py::arg("width"), py::arg("height"),
               py::kw_only(), py::arg("left") = 0, py::arg("top") = 0, py::arg("threads") = 1,
               py::arg("out") = py::none(),
               "The width x height picture of scene (a text or a sequence of Source) whose top-left pixel is "
               "(left, top), as a (height, width, 3) uint8 RGB array, or written into out.");
}
