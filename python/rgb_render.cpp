// rgb_render.cpp: the engine's pictures as RGB or RGBA bytes in numpy
// arrays, rendered a tile at a time (rgb_tiles.h): every tile is a region of
// the same picture, which the engine renders exactly as the whole.
#include "rgb_render.h"

#include "gil.h"
#include "rgb_tiles.h"
#include "scene_text.h"
#include "source_record.h"

#include <pybind11/numpy.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace py = pybind11;

namespace gradient_python {

namespace {

// The workers of one rendering, stopped when it ends.
struct WorkersStop {
    // The unique_ptr calls this deleter only when it holds a pointer, so a one-thread rendering,
    // whose workers stay empty, never calls gradient_workers_stop.
    void operator()(GradientWorkers* workers) const { gradient_workers_stop(workers); }
};
using Workers = std::unique_ptr<GradientWorkers, WorkersStop>;

// Writes the shape as Python prints a tuple, for error messages: shape (5,) gives "(5,)", shape
// (2, 3) gives "(2, 3)", and a zero-dimensional array gives "()".
std::string shape_text(const py::array& array) {
    std::string text = "(";
    for (py::ssize_t d = 0; d < array.ndim(); ++d) {
        text += (d == 0 ? "" : ", ") + std::to_string(array.shape(d));
    }
    return text + (array.ndim() == 1 ? ",)" : ")");
}

// The layout of out, checked against the region.
ByteLayout out_layout(py::handle out, const Region& region) {
    if (!py::isinstance<py::array>(out)) {
        throw py::type_error("out must be a numpy.ndarray, not " +
                             std::string(py::str(py::type::handle_of(out).attr("__name__"))));
    }
    auto array = py::reinterpret_borrow<py::array>(out);
    const py::dtype type = array.dtype();
    // Kind 'u' with itemsize 1 admits only uint8, so int8 (kind 'i') and uint16 (itemsize 2) are
    // both refused.
    if (type.kind() != 'u' || type.itemsize() != 1) {
        throw py::type_error("out must be an array of uint8, not " + std::string(py::str(static_cast<const py::handle&>(type))));
    }
    // For a region 640 wide and 480 high, (480, 640, 3) and (480, 640, 4) pass, while (640, 480,
    // 3) raises ValueError naming both allowed shapes and the one found.
    if (array.ndim() != 3 || array.shape(0) != region.height || array.shape(1) != region.width ||
        (array.shape(2) != 3 && array.shape(2) != 4)) {
        const std::string size = std::to_string(region.height) + ", " + std::to_string(region.width);
        throw py::value_error("out must have the shape (" + size + ", 3) or (" + size + ", 4), not " +
                              shape_text(array));
    }
    if (!array.writeable()) {
        throw py::value_error("out is read-only");
    }
    // The strides are numpy's byte strides as they stand, so views such as a[::-1] or a[:, :,
    // ::-1] are written in place; the last dimension, 3 or 4, says whether alpha is written.
    return ByteLayout{static_cast<uint8_t*>(array.mutable_data()), array.strides(0), array.strides(1),
                      array.strides(2), static_cast<int>(array.shape(2))};
}

}  // namespace

py::object render(py::handle scene, py::handle width, py::handle height, py::handle left, py::handle top,
                  py::handle threads, py::handle out) {
    const Region region = region_argument(width, height, left, top);
    const int32_t thread_count = threads_argument(threads);
    ByteLayout layout{};
    // Out is checked before the scene is read, so a wrong out raises before any scene text is
    // parsed.
    if (!out.is_none()) {
        layout = out_layout(out, region);
    }
    const std::vector<SourceRecord> records = scene_records(scene);
    py::object target = py::reinterpret_borrow<py::object>(out);
    if (out.is_none()) {
        // The new array is made only after the scene is read, so a scene error allocates nothing;
        // new_rgb_array also fills layout.
        target = new_rgb_array(region.width, region.height, &layout);
    }
    // Nothing in this block touches a Python object: records, region and layout were all taken
    // under the GIL above.
    without_gil([&] {
        const ScopedList list(records);
        Workers workers;
        // A thread count of 1 leaves workers empty and renders on the calling thread; any other
        // count starts workers, and a null result is raised as MemoryRefusal with the engine's
        // refusal.
        if (thread_count != 1) {
            workers.reset(gradient_workers_start(thread_count));
            if (!workers) {
                throw MemoryRefusal{gradient_refusal()};
            }
        }
        // The region and its tiles are ones the engine takes: a refusal is
        // its plan's memory.
        write_tiles(region.width, region.height,
                    [&](uint32_t* words, int32_t x, int32_t y, int32_t width, int32_t height) {
                        // Tile offsets are relative to the region, so adding its left and top
                        // gives picture coordinates: left 100 and tile x 256 render from column
                        // 356.
                        const int32_t left = region.left + x;
                        const int32_t top = region.top + y;
                        // The stride is 4 * width bytes because the tile's words are packed row
                        // after row, four bytes each; any nonzero result from the engine becomes
                        // false.
                        return (workers ? gradient_workers_render(workers.get(), list.get(), words, width, height,
                                                                  4 * width, left, top)
                                        : gradient_render_region(list.get(), words, width, height, 4 * width, left,
                                                                 top)) == 0;
                    },
                    layout, out.is_none() ? Failure::partial : Failure::unchanged);
    });
    // When out was given, this is out itself, not a copy.
    return target;
}

}  // namespace gradient_python
