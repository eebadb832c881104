// engine_module.cpp: gradient_engine._engine, the extension behind the
// Python package: the version, the vector path, the names of the kinds and
// modes (scene/'s), the limits and defaults (scene/picture_size.h), Source, parse, write, render,
// Picture and source_at, and the memory the engine keeps, which
// gradient_engine exports and its __init__.py documents; and check_region
// and check_threads, private to gradient_engine.dask. Each signature says
// its types (arguments.h); _engine.pyi repeats them for type checkers.
#include "arguments.h"
#include "core.h"
#include "kept_picture.h"
#include "picture_size.h"
#include "pixels.h"
#include "scene_names.h"
#include "scene_write.h"

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <string>
#include <tuple>
#include <vector>

namespace py = pybind11;

namespace gradient_python {

namespace {

// A Source's fields in the call's order, as Python numbers.
py::tuple fields_of(const SceneSource& s) {
    // scale and exponent are widened to double so that Python sees float objects. The tuple's
    // order is the constructor's, so record_of can read a pickled tuple back.
    return py::make_tuple(s.kind, s.mode, static_cast<double>(s.scale), static_cast<double>(s.exponent), s.x, s.y,
                          s.red, s.green, s.blue, s.radius);
}

// The record of the ten fields of a pickled Source, read as Source() reads
// them.
SceneSource record_of(const py::tuple& values) {
    // Exactly scene_field_count values are taken. A tuple of nine raises ValueError before any
    // field is read.
    if (values.size() != scene_field_count) {
        throw py::value_error("a Source is pickled as its ten fields");
    }
    // Each field passes the same int32_argument and float_argument checks as Source(), so an
    // unpickled Source holds only values that Source() would accept.
    return SceneSource{int32_argument(values[0], names::kind),  int32_argument(values[1], names::mode),
                       float_argument(values[2], names::scale), float_argument(values[3], names::exponent),
                       int32_argument(values[4], names::x),     int32_argument(values[5], names::y),
                       int32_argument(values[6], names::red),   int32_argument(values[7], names::green),
                       int32_argument(values[8], names::blue),  int32_argument(values[9], names::radius)};
}

using SourceClass = py::class_<SceneSource>;

// Every accessor takes its object as Built<SceneSource>, which asks
// initialised() for the record: pybind11 would read an unbuilt one as it is.
template <const char* name>
void integer_field(SourceClass& source, int32_t SceneSource::*field) {
    // name both names the property and types the setter's Int32 argument, so a bad assignment's
    // error names the field. The member pointer is captured by value for both accessors.
    source.def_property(
        name, [field](Built<SceneSource> self) { return self.value->*field; },
        [field](Built<SceneSource> self, Int32<name> value) { self.value->*field = value.value; });
}

template <const char* name>
void real_field(SourceClass& source, float SceneSource::*field) {
    // The getter widens the stored float to double exactly. The setter rounds through
    // float_argument, so reading back may differ from what was assigned.
    source.def_property(
        name, [field](Built<SceneSource> self) { return static_cast<double>(self.value->*field); },
        [field](Built<SceneSource> self, Real<name> value) { self.value->*field = value.value; });
}

void define_source(py::module_& module) {
    SourceClass source(module, "Source",
        "The arguments of one source_list_add call after the list, checked and stored as the call "
        "stores them in C: the integers as int32, scale and exponent rounded to float.");
    // Each argument is converted by its caster before this lambda runs, so the first argument that
    // fails raises an error naming it and no record is made.
    source.def(py::init([](Int32<names::kind> kind, Int32<names::mode> mode, Real<names::scale> scale,
                           Real<names::exponent> exponent, Int32<names::x> x, Int32<names::y> y,
                           Int32<names::red> red, Int32<names::green> green, Int32<names::blue> blue,
                           Int32<names::radius> radius) {
                   return SceneSource{kind.value, mode.value, scale.value, exponent.value, x.value,
                                      y.value,    red.value,  green.value, blue.value,     radius.value};
               }),
               py::arg("kind"), py::arg("mode"), py::arg("scale"), py::arg("exponent"), py::arg("x"), py::arg("y"),
               py::arg("red"), py::arg("green"), py::arg("blue"), py::arg("radius"));
    integer_field<names::kind>(source, &SceneSource::kind);
    integer_field<names::mode>(source, &SceneSource::mode);
    real_field<names::scale>(source, &SceneSource::scale);
    real_field<names::exponent>(source, &SceneSource::exponent);
    integer_field<names::x>(source, &SceneSource::x);
    integer_field<names::y>(source, &SceneSource::y);
    integer_field<names::red>(source, &SceneSource::red);
    integer_field<names::green>(source, &SceneSource::green);
    integer_field<names::blue>(source, &SceneSource::blue);
    integer_field<names::radius>(source, &SceneSource::radius);
    // Builds "Source(name=value, ...)" from scene_fields' names and the reprs of fields_of's
    // values, in the call's order.
    source.def("__repr__", [](Built<SceneSource> self) {
        const py::tuple values = fields_of(*self.value);
        std::string text = "Source(";
        for (size_t i = 0; i < scene_field_count; ++i) {
            text += std::string(i == 0 ? "" : ", ") + scene_fields[i].name + "=" + std::string(py::repr(values[i]));
        }
        return text + ")";
    });
    // Fields compare as Python numbers: NaN equals nothing, -0.0 equals 0.0.
    source.def("__eq__", [](Built<SceneSource> self, py::object other) -> py::object {
        // Returning NotImplemented lets Python try the other operand's __eq__ and then fall back
        // to identity.
        if (!py::isinstance<SceneSource>(other)) {
            return py::reinterpret_borrow<py::object>(Py_NotImplemented);
        }
        return py::bool_(fields_of(*self.value).equal(fields_of(initialised<SceneSource>(other))));
    });
    // Setting __hash__ to None makes Source unhashable, as Python expects of a class with mutable
    // fields that defines __eq__.
    source.attr("__hash__") = py::none();
    // Pickled as the call's arguments, for other processes (Dask's workers).
    source.def(py::pickle([](Built<SceneSource> self) { return fields_of(*self.value); },
                          [](const py::tuple& values) { return record_of(values); }));
}

}  // namespace

}  // namespace gradient_python

// Module attributes are set first, then the translator, then the functions. Source is defined
// before parse and write, whose results and arguments are Sources.
PYBIND11_MODULE(_engine, module) {
    namespace gp = gradient_python;
    module.attr("__version__") = GRADIENT_VERSION;

    // Each entry's name becomes a module attribute holding its value. The three tables are copied
    // the same way.
    for (const SceneName& name : scene_kinds) {
        module.attr(name.name) = name.value;
    }
    for (const SceneName& name : scene_modes) {
        module.attr(name.name) = name.value;
    }
    for (const SceneName& limit : scene_limits) {
        module.attr(limit.name) = limit.value;
    }

    // The core's refusals by their kind, with its reason.
    py::register_exception_translator([](std::exception_ptr thrown) {
        try {
            // A null exception_ptr rethrows nothing. An exception other than Refusal leaves this
            // translator uncaught, so pybind11 tries its other translators.
            if (thrown) {
                std::rethrow_exception(thrown);
            }
        } catch (const gp::Refusal& refusal) {
            // A memory refusal raises MemoryError, an index refusal IndexError, and every other
            // kind ValueError.
            PyObject* const type = refusal.kind == GRADIENT_REFUSED_MEMORY  ? PyExc_MemoryError
                                   : refusal.kind == GRADIENT_REFUSED_INDEX ? PyExc_IndexError
                                                                            : PyExc_ValueError;
            PyErr_SetString(type, refusal.reason.c_str());
        }
    });

    module.def("simd_path", [] { return std::string(gradient_simd_path()); },
               "The vector path the engine renders on: \"sse2\", \"avx2\" or \"avx512\".");

    gp::define_source(module);

    // The text is parsed by SceneText's caster before the lambda runs. The returned records become
    // a list of Source through stl.h.
    module.def("parse", [](const gp::SceneText& text) { return text.records; }, py::arg("text"),
               "The sources of a scene text, the source_list_add calls that gradient_render reads, in their "
               "order; SceneError where it does not parse.");

    module.def(
        "write",
        [](const gp::Sources& sources) {
            std::string text;
            std::string error;
            // scene_write fills either text or error. A false result carries the reason into a
            // ValueError.
            if (!scene_write(sources.records.data(), sources.records.size(), &text, &error)) {
                throw py::value_error(error);
            }
            return text;
        },
        py::arg("sources"),
        "The scene text of a sequence of Source, one source_list_add call a line, the shortest that parse "
        "reads back to the same sources (gradient_render's reader, the gallery and the editor write the "
        "same); ValueError for a scale or exponent that is not finite.");

    gp::define_kept_picture(module);

    module.def(
        "check_region",
        [](gp::Int32<gp::names::width> width, gp::Int32<gp::names::height> height, gp::Int32<gp::names::left> left,
           gp::Int32<gp::names::top> top) {
            // A nonzero result means the core recorded a refusal, so last_refusal is read at once,
            // before any other core call.
            if (gradient_check_region(width.value, height.value, left.value, top.value) != 0) {
                throw gp::last_refusal();
            }
        },
        py::arg("width"), py::arg("height"), py::arg("left") = 0, py::arg("top") = 0,
        "Raises what render raises for the size and place of a picture.");

    module.def(
        "check_threads",
        [](gp::Int32<gp::names::threads> threads) {
            if (gradient_check_threads(threads.value) != 0) {
                throw gp::last_refusal();
            }
        },
        py::arg("threads"), "Raises what render raises for a thread count.");

    // py::kw_only makes left, top, threads and out keyword-only. width and height are the last
    // arguments that can be given by position.
    module.def(
        "render",
        [](const gp::Scene& scene, gp::Int32<gp::names::width> width, gp::Int32<gp::names::height> height,
           gp::Int32<gp::names::left> left, gp::Int32<gp::names::top> top, gp::Int32<gp::names::threads> threads,
           const gp::OutArray& out) {
            return gp::render(scene, width.value, height.value, left.value, top.value, threads.value, out);
        },
        py::arg("scene"), py::arg("width"), py::arg("height"), py::kw_only(), py::arg("left") = 0,
        py::arg("top") = 0, py::arg("threads") = 1, py::arg("out") = py::none(),
        "The width x height picture of scene (a text or a sequence of Source) whose top-left pixel is "
        "(left, top), as a (height, width, 3) uint8 RGB array, or written into out.");

    // The memory the renderers keep for later calls (core.h).
    module.def(
        "set_kept_memory",
        [](int64_t bytes) {
            // bytes goes through pybind11's own int64_t conversion, not one of the argument types.
            // A nonzero result raises the core's refusal by its kind.
            if (gradient_set_kept_memory(bytes) != 0) {
                throw gp::last_refusal();
            }
        },
        py::arg("bytes"),
        "Sets the most bytes the renderers keep for later calls (KEPT_MEMORY_DEFAULT until then; 0 keeps "
        "nothing), freeing at once what is beyond it.");
    module.def("kept_memory", [] { return gradient_kept_memory(); },
               "The bytes the renderers keep now for later calls.");
    module.def("release_kept_memory", [] { gradient_release_kept_memory(); },
               "Frees every block the renderers keep for later calls; the bound stays. Done at the program's "
               "end.");
    // Registering at import means the kept blocks are freed when the interpreter exits, even if
    // release_kept_memory is never called.
    py::module_::import("atexit").attr("register")(module.attr("release_kept_memory"));
}
