// source_record.cpp: ge.Source and lists built from records.
#include "source_record.h"

#include "arguments.h"
#include "initialised.h"

#include <new>
#include <string>

namespace py = pybind11;

namespace gradient_python {

namespace {

// The fields in the call's order, with their kinds: integers but scale and
// exponent.
struct Field {
    const char* name;
    // Exactly one of integer and real is non-null in each entry: integer for int32 fields, real
    // for scale and exponent.
    int32_t SourceRecord::*integer;
    float SourceRecord::*real;
};

// This order is the constructor's positional order, the pickled tuple's order and the repr's
// order; record_of and fields_of index by position, so reordering entries changes what old pickles
// mean.
const Field fields[] = {
    {"kind", &SourceRecord::kind, nullptr},   {"mode", &SourceRecord::mode, nullptr},
    {"scale", nullptr, &SourceRecord::scale}, {"exponent", nullptr, &SourceRecord::exponent},
    {"x", &SourceRecord::x, nullptr},         {"y", &SourceRecord::y, nullptr},
    {"red", &SourceRecord::red, nullptr},     {"green", &SourceRecord::green, nullptr},
    {"blue", &SourceRecord::blue, nullptr},   {"radius", &SourceRecord::radius, nullptr},
};
constexpr size_t field_count = sizeof(fields) / sizeof(fields[0]);

// Conversion and range checks belong to int32_argument and float_argument, which are given the
// field's name for their errors.
void set_field(SourceRecord& record, const Field& field, py::handle value) {
    if (field.integer != nullptr) {
        record.*field.integer = int32_argument(value, field.name);
    } else {
        record.*field.real = float_argument(value, field.name);
    }
}

py::object get_field(const SourceRecord& record, const Field& field) {
    if (field.integer != nullptr) {
        return py::int_(record.*field.integer);
    }
    // Widening float to double is exact, so a scale given as 0.1 reads back as
    // 0.10000000149011612, the float that was stored.
    return py::float_(static_cast<double>(record.*field.real));
}

// Values must hold field_count items in field order; the record starts zeroed, and a conversion
// that throws leaves no record behind.
SourceRecord record_of(const py::tuple& values) {
    SourceRecord record{};
    for (size_t i = 0; i < field_count; ++i) {
        set_field(record, fields[i], values[i]);
    }
    return record;
}

py::tuple fields_of(const SourceRecord& record) {
    py::tuple values(field_count);
    for (size_t i = 0; i < field_count; ++i) {
        values[i] = get_field(record, fields[i]);
    }
    return values;
}

bool same(const SourceRecord& a, const SourceRecord& b) {
    // Fields compare as Python numbers: NaN equals nothing, -0.0 equals 0.0.
    return fields_of(a).equal(fields_of(b));
}

}  // namespace

void define_source(py::module_& module) {
    py::class_<SourceRecord> source(module, "Source",
        "The arguments of one source_list_add call after the list, checked and stored as the call "
        "stores them in C: the integers as int32, scale and exponent rounded to float.");
    // The arguments are packed into a tuple so that construction and unpickling share record_of
    // and its checks.
    source.def(py::init([](py::object kind, py::object mode, py::object scale, py::object exponent, py::object x,
                           py::object y, py::object red, py::object green, py::object blue, py::object radius) {
                   return record_of(py::make_tuple(kind, mode, scale, exponent, x, y, red, green, blue, radius));
               }),
               py::arg("kind"), py::arg("mode"), py::arg("scale"), py::arg("exponent"), py::arg("x"), py::arg("y"),
               py::arg("red"), py::arg("green"), py::arg("blue"), py::arg("radius"));
    // Every method takes its object as a handle and asks initialised() for
    // the record: pybind11 would read an unbuilt one as it is.
    for (const Field& field : fields) {
        // The lambdas capture field by reference; fields is a namespace-scope array, so the
        // reference outlives define_source.
        source.def_property(
            field.name, [&field](py::handle self) { return get_field(initialised<SourceRecord>(self), field); },
            [&field](py::handle self, py::handle value) { set_field(initialised<SourceRecord>(self), field, value); });
    }
    source.def("__repr__", [](py::handle self) {
        const SourceRecord& record = initialised<SourceRecord>(self);
        std::string text = "Source(";
        for (size_t i = 0; i < field_count; ++i) {
            text += std::string(i == 0 ? "" : ", ") + fields[i].name + "=" +
                    std::string(py::repr(get_field(record, fields[i])));
        }
        return text + ")";
    });
    // NotImplemented for a non-Source lets Python try the other operand and fall back to identity,
    // so Source(...) == 3 is False.
    source.def("__eq__", [](py::handle a, py::handle b) -> py::object {
        if (!py::isinstance<SourceRecord>(b)) {
            return py::reinterpret_borrow<py::object>(Py_NotImplemented);
        }
        return py::bool_(same(initialised<SourceRecord>(a), initialised<SourceRecord>(b)));
    });
    // With __hash__ set to None, instances cannot be set members or dict keys, which fits records
    // whose fields can be set.
    source.attr("__hash__") = py::none();
    // Pickled as the call's arguments, for other processes (Dask's workers).
    source.def(py::pickle([](py::handle self) { return fields_of(initialised<SourceRecord>(self)); },
                          [](const py::tuple& values) {
                              // The length is checked before record_of indexes the tuple by
                              // position.
                              if (values.size() != field_count) {
                                  throw py::value_error("a Source is pickled as its ten fields");
                              }
                              return record_of(values);
                          }));
}

const SourceRecord* source_of(py::handle value) {
    return py::isinstance<SourceRecord>(value) ? &initialised<SourceRecord>(value) : nullptr;
}

std::vector<SourceRecord> records_of(py::handle sources) {
    // A str is iterable, so it is refused here by name; otherwise its characters would be iterated
    // and the first one would fail as an item.
    if (PyUnicode_Check(sources.ptr()) || !py::isinstance<py::iterable>(sources)) {
        throw py::type_error("a scene is a text or a sequence of gradient_engine.Source, not " +
                             std::string(py::str(py::type::handle_of(sources).attr("__name__"))));
    }
    std::vector<SourceRecord> records;
    // Any iterable is taken, a generator included, and read once; each record is copied, so
    // setting fields on a Source afterwards leaves these records unchanged.
    for (py::handle item : py::reinterpret_borrow<py::iterable>(sources)) {
        const SourceRecord* record = source_of(item);
        if (record == nullptr) {
            throw py::type_error("a scene's items are gradient_engine.Source, not " +
                                 std::string(py::str(py::type::handle_of(item).attr("__name__"))));
        }
        records.push_back(*record);
    }
    return records;
}

ScopedList::ScopedList(const std::vector<SourceRecord>& records) {
    // The records are added in their order, and a false result from add is raised as
    // std::bad_alloc.
    if (!add(records.data(), records.size())) {
        throw std::bad_alloc();
    }
}

}  // namespace gradient_python
