// source_record.h: ge.Source, the arguments of one source_list_add call as a
// Python record, and lists built from a scene's records.
#ifndef PYTHON_SOURCE_RECORD_H
#define PYTHON_SOURCE_RECORD_H

#include "core.h"
#include "scene_source.h"

#include <pybind11/pybind11.h>

#include <cstdint>
#include <vector>

namespace gradient_python {

// A Source holds a scene's record of one call.
using SourceRecord = SceneSource;

// Defines Source in the module.
void define_source(pybind11::module_& module);

// The record of value where it is a Source, null where it is not;
// TypeError for a Source made without __init__.
const SourceRecord* source_of(pybind11::handle value);

// The records of a sequence of Source objects, in its order; TypeError for
// anything else.
std::vector<SourceRecord> records_of(pybind11::handle sources);

// A list made from records by their calls in order, released with the
// object. Building and releasing need no Python: call them with the GIL
// released.
class ScopedList : public SceneList {
public:
    // Throws std::bad_alloc when a record cannot be allocated.
    explicit ScopedList(const std::vector<SourceRecord>& records);
};

}  // namespace gradient_python

#endif
