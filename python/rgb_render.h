// rgb_render.h: the engine's pictures as RGB or RGBA bytes in numpy arrays,
// which may be views with any strides.
#ifndef PYTHON_RGB_RENDER_H
#define PYTHON_RGB_RENDER_H

#include "arguments.h"

#include <pybind11/pybind11.h>

namespace gradient_python {

// ge.render: the picture of scene (a text or a sequence of Source) over
// region on threads threads (0: one a usable core), into out (a writable
// uint8 array of shape (height, width, 3) or (height, width, 4), alpha 255)
// or into a new (height, width, 3) array; returns the array. The GIL is
// released while the engine renders.
pybind11::object render(pybind11::handle scene, pybind11::handle width, pybind11::handle height,
                        pybind11::handle left, pybind11::handle top, pybind11::handle threads,
                        pybind11::handle out);

}  // namespace gradient_python

#endif
