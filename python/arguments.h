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

// The argument types. Each is read by read() in the dispatch of the call,
// before the function runs (the caster below), and shown in signatures as
// signature; an argument's name is for the messages.
template <const char* argument>
struct Int32 {
    static constexpr char signature[] = "int";
    static Int32 read(pybind11::handle value) { return {int32_argument(value, argument)}; }
    int32_t value;
};
template <const char* argument>
struct Real {
    static constexpr char signature[] = "float";
    static Real read(pybind11::handle value) { return {float_argument(value, argument)}; }
    float value;
};
// A scene: a text of source_list_add calls, read by gradient_render's own
// reader with the GIL released (gradient_engine.SceneError where it does
// not parse), or a sequence of Source.
struct Scene {
    static constexpr char signature[] = "Union[str, Sequence[Source]]";
    static Scene read(pybind11::handle value);
    std::vector<SceneSource> records;
};
// A scene text alone (a str).
struct SceneText {
    static constexpr char signature[] = "str";
    static SceneText read(pybind11::handle value);
    std::vector<SceneSource> records;
};
// A sequence of Source.
struct Sources {
    static constexpr char signature[] = "Sequence[Source]";
    static Sources read(pybind11::handle value);
    std::vector<SceneSource> records;
};
// A Source as the list stores it.
struct StoredSource {
    static constexpr char signature[] = "Source";
    static StoredSource read(pybind11::handle value);
    GradientSource record;
};
// A box (left, top, width, height) of int32 values.
struct Box {
    static constexpr char signature[] = "Tuple[int, int, int, int]";
    static Box read(pybind11::handle value);
    GradientBox box;
};
// A numpy.ndarray (checked by its reader), or None.
struct OutArray {
    static constexpr char signature[] = "Optional[numpy.ndarray]";
    static OutArray read(pybind11::handle value) { return {pybind11::reinterpret_borrow<pybind11::object>(value)}; }
    pybind11::object array;
};
// One of the types above, or None.
template <typename T>
struct Maybe {
    bool none;
    T value;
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

}  // namespace gradient_python

namespace pybind11 {
namespace detail {

// A caster that reads its type by T::read and is never written back.
template <typename T>
struct argument_caster {
    PYBIND11_TYPE_CASTER(T, const_name(T::signature));
    bool load(handle source, bool) {
        value = T::read(source);
        return true;
    }
    static handle cast(const T&, return_value_policy, handle) { return nullptr; }
};

template <const char* argument>
struct type_caster<gradient_python::Int32<argument>> : argument_caster<gradient_python::Int32<argument>> {};
template <const char* argument>
struct type_caster<gradient_python::Real<argument>> : argument_caster<gradient_python::Real<argument>> {};
template <>
struct type_caster<gradient_python::Scene> : argument_caster<gradient_python::Scene> {};
template <>
struct type_caster<gradient_python::SceneText> : argument_caster<gradient_python::SceneText> {};
template <>
struct type_caster<gradient_python::Sources> : argument_caster<gradient_python::Sources> {};
template <>
struct type_caster<gradient_python::StoredSource> : argument_caster<gradient_python::StoredSource> {};
template <>
struct type_caster<gradient_python::Box> : argument_caster<gradient_python::Box> {};
template <>
struct type_caster<gradient_python::OutArray> : argument_caster<gradient_python::OutArray> {};
template <typename T>
struct type_caster<gradient_python::Maybe<T>> {
    PYBIND11_TYPE_CASTER(gradient_python::Maybe<T>, const_name("Optional[") + make_caster<T>::name + const_name("]"));
    bool load(handle source, bool convert) {
        value.none = source.is_none();
        make_caster<T> inner;
        return value.none || (inner.load(source, convert) && (value.value = cast_op<T>(inner), true));
    }
    static handle cast(const gradient_python::Maybe<T>&, return_value_policy, handle) { return nullptr; }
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

}  // namespace detail
}  // namespace pybind11

#endif
