// kept_picture.h: ge.Picture, the engine's kept picture (changed source by
// source and resolved box by box), and ge.source_at, one source's term of
// the law at a pixel.
#ifndef PYTHON_KEPT_PICTURE_H
#define PYTHON_KEPT_PICTURE_H

#include <pybind11/pybind11.h>

namespace gradient_python {

// Defines Picture and source_at in the module.
void define_kept_picture(pybind11::module_& module);

}  // namespace gradient_python

#endif
