// initialised.h: the C++ value behind a Python object of a bound class,
// refused where its __init__ never ran. Class.__new__(Class), copy.copy and
// the like make an object whose value is memory that was never built;
// every use of a bound object asks here first.
#ifndef PYTHON_INITIALISED_H
#define PYTHON_INITIALISED_H

#include <pybind11/pybind11.h>

#include <string>
#include <typeinfo>

namespace gradient_python {

// The value of object, an instance of the class bound for T (checked by the
// caller); TypeError naming the class where it was made without __init__.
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

}  // namespace gradient_python

#endif
