// scene_text.h: scene texts read by gradient_render's own scene reader.
#ifndef PYTHON_SCENE_TEXT_H
#define PYTHON_SCENE_TEXT_H

#include "source_record.h"

#include <pybind11/pybind11.h>

#include <vector>

namespace gradient_python {

// The records of a scene text (a str), with the GIL released while it is
// read; TypeError for anything but a str, gradient_engine.SceneError (line,
// column and reason as gradient_render reports them) where it does not parse.
std::vector<SourceRecord> parse_text(pybind11::handle text);

// The records of a scene: a text, or a sequence of Source objects.
std::vector<SourceRecord> scene_records(pybind11::handle scene);

}  // namespace gradient_python

#endif
