// arguments.h: Python values as the engine's, each argument converted by
// its type, so that a signature says what it takes (help() shows it and the
// stubs repeat it), with Python's errors: TypeError for a value of the
// wrong type, ValueError for one outside what the engine takes, each naming
// the argument. And the core's refusals raised by their kind.
#ifndef PYTHON_ARGUMENTS_H
#define PYTHON_ARGUMENTS_H

#include "core.h"
#include "scene_source.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>
#include <typeinfo>
#include <vector>

namespace gradient_python {

// The value of object, an instance of the class bound for T (checked by the
// caller); TypeError naming the class where it was made without __init__
// (Class.__new__(Class), copy.copy and the like make an object whose value
// is memory that was never built).
template <typename T>
T& initialised(pybind11::handle object) {
    auto* instance = reinterpret_cast<pybind11::detail::instance*>(object.ptr());
    pybind11::detail::value_and_holder value =
        instance->get_value_and_holder(pybind11::detail::get_type_info(typeid(T)));
    if (!value || !value.holder_constructed()) {
        throw pybind11::type_error(
            "this " + std::string(pybind11::str(pybind11::type::handle_of(object).attr("__qualname__"))) +
            " was made without __init__ and holds nothing");
    }
    return *static_cast<T*>(value.value_ptr());
}

// A refusal of the core, taken right after the call that failed, on its
// thread (with or without the GIL): raised in Python by its kind,
// ValueError for an argument, IndexError for an index, MemoryError for
// memory, with the core's reason.
struct Refusal {
    int32_t kind;
    std::string reason;
};
Refusal last_refusal();

// The Python type's name of value, for messages.
std::string type_name(pybind11::handle value);

// An integer (anything with __index__, bool too) within int32_t.
int32_t int32_argument(pybind11::handle value, const char* name);

// A real number (anything with __float__ or __index__) as C converts a
// double argument to float: to the nearest float, infinities and NaN kept;
// a finite value that rounds beyond float's range is refused.
float float_argument(pybind11::handle value, const char* name);

// The argument types. Each is read by its caster below, in the dispatch of
// the call, before the function runs; name is the argument's, for the
// messages.
template <const char* name>
struct Int32 {
    int32_t value;
};
template <const char* name>
struct Real {
    float value;
};
// A scene: a text of source_list_add calls, read by gradient_render's own
// reader with the GIL released (gradient_engine.SceneError where it does
// not parse), or a sequence of Source.
struct Scene {
    std::vector<SceneSource> records;
};
// A scene text alone (a str).
struct SceneText {
    std::vector<SceneSource> records;
};
// A sequence of Source.
struct Sources {
    std::vector<SceneSource> records;
};
// A Source as the list stores it; or None too.
struct StoredSource {
    GradientSource record;
};
struct MaybeSource {
    bool none;
    GradientSource record;
};
// A box (left, top, width, height) of int32 values, or None.
struct Box {
    bool none;
    GradientBox box;
};
// A numpy.ndarray, or None.
struct OutArray {
    pybind11::object array;
};
// The value of a bound class's object, refused where __init__ never ran.
template <typename T>
struct Built {
    T* value;
};

// A list made from records by their calls in order, released with the
// object. Building and releasing need no Python: call them with the GIL
// released. Throws Refusal when a record cannot be allocated.
class ScopedList : public SceneList {
public:
    explicit ScopedList(const std::vector<SceneSource>& records);
};

// The names that argument types take.
namespace names {
inline constexpr char kind[] = "kind";
inline constexpr char mode[] = "mode";
inline constexpr char scale[] = "scale";
inline constexpr char exponent[] = "exponent";
inline constexpr char x[] = "x";
inline constexpr char y[] = "y";
inline constexpr char red[] = "red";
inline constexpr char green[] = "green";
inline constexpr char blue[] = "blue";
inline constexpr char radius[] = "radius";
inline constexpr char width[] = "width";
inline constexpr char height[] = "height";
inline constexpr char left[] = "left";
inline constexpr char top[] = "top";
inline constexpr char threads[] = "threads";
inline constexpr char index[] = "index";
inline constexpr char bytes[] = "bytes";
}  // namespace names

// Readers of the argument types that take more than one value.
std::vector<SceneSource> scene_text_records(pybind11::handle text);
std::vector<SceneSource> source_records(pybind11::handle sources);
GradientSource stored_source(pybind11::handle source);
GradientBox box_argument(pybind11::handle value);

}  // namespace gradient_python

namespace pybind11 {
namespace detail {

// A caster that reads its type by read(handle) and is never written back.
#define GRADIENT_ARGUMENT_CASTER(type, text, read)                                    \
    PYBIND11_TYPE_CASTER(type, const_name(text));                                     \
    bool load(handle source, bool) {                                                  \
        value = read;                                                                 \
        return true;                                                                  \
    }                                                                                 \
    static handle cast(const type&, return_value_policy, handle) { return nullptr; }

template <const char* argument>
struct type_caster<gradient_python::Int32<argument>> {
    GRADIENT_ARGUMENT_CASTER(gradient_python::Int32<argument>, "int",
                             gradient_python::Int32<argument>{gradient_python::int32_argument(source, argument)})
};
template <const char* argument>
struct type_caster<gradient_python::Real<argument>> {
    GRADIENT_ARGUMENT_CASTER(gradient_python::Real<argument>, "float",
                             gradient_python::Real<argument>{gradient_python::float_argument(source, argument)})
};
template <>
struct type_caster<gradient_python::Scene> {
    GRADIENT_ARGUMENT_CASTER(gradient_python::Scene, "Union[str, Sequence[Source]]",
                             gradient_python::Scene{PyUnicode_Check(source.ptr())
                                                        ? gradient_python::scene_text_records(source)
                                                        : gradient_python::source_records(source)})
};
template <>
struct type_caster<gradient_python::SceneText> {
    GRADIENT_ARGUMENT_CASTER(gradient_python::SceneText, "str",
                             gradient_python::SceneText{gradient_python::scene_text_records(source)})
};
template <>
struct type_caster<gradient_python::Sources> {
    GRADIENT_ARGUMENT_CASTER(gradient_python::Sources, "Sequence[Source]",
                             gradient_python::Sources{gradient_python::source_records(source)})
};
template <>
struct type_caster<gradient_python::StoredSource> {
    GRADIENT_ARGUMENT_CASTER(gradient_python::StoredSource, "Source",
                             gradient_python::StoredSource{gradient_python::stored_source(source)})
};
template <>
struct type_caster<gradient_python::MaybeSource> {
    GRADIENT_ARGUMENT_CASTER(gradient_python::MaybeSource, "Optional[Source]",
                             (gradient_python::MaybeSource{source.is_none(), source.is_none()
                                                                                 ? GradientSource{}
                                                                                 : gradient_python::stored_source(source)}))
};
template <>
struct type_caster<gradient_python::Box> {
    GRADIENT_ARGUMENT_CASTER(gradient_python::Box, "Optional[Tuple[int, int, int, int]]",
                             (gradient_python::Box{source.is_none(), source.is_none()
                                                                         ? GradientBox{}
                                                                         : gradient_python::box_argument(source)}))
};
template <>
struct type_caster<gradient_python::OutArray> {
    GRADIENT_ARGUMENT_CASTER(gradient_python::OutArray, "Optional[numpy.ndarray]",
                             gradient_python::OutArray{reinterpret_borrow<object>(source)})
};
template <typename T>
struct type_caster<gradient_python::Built<T>> {
    PYBIND11_TYPE_CASTER(gradient_python::Built<T>, const_name<T>());
    bool load(handle source, bool) {
        if (!isinstance<T>(source)) {
            return false;
        }
        value = gradient_python::Built<T>{&gradient_python::initialised<T>(source)};
        return true;
    }
    static handle cast(const gradient_python::Built<T>&, return_value_policy, handle) { return nullptr; }
};

#undef GRADIENT_ARGUMENT_CASTER

}  // namespace detail
}  // namespace pybind11

#endif
