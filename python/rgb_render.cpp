// rgb_render.cpp: the engine's pictures as RGB or RGBA bytes in numpy arrays.
//
// The engine writes ARGB8888 words; the array wants bytes in its own
// layout. A picture is rendered a tile at a time into a scratch buffer of
// words and copied out with the array's strides, so that any view is
// written in place and the scratch stays small and in cache. Every tile is
// a region of the same picture, which the engine renders exactly as the
// whole.
#include "rgb_render.h"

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

// About a megabyte of words a tile: large enough that each of several
// workers has rows of its own, small enough to stay in cache for the copy.
// Columns are bounded too, so that a tile's stride fits in int32_t.
constexpr int64_t tile_pixels = 1 << 18;
constexpr int32_t tile_columns = 1 << 16;

// Where the bytes of the array go: pixel (x, y)'s channel c (red, green,
// blue, alpha) is at base + y * row + x * pixel + c * channel.
struct ByteLayout {
    uint8_t* base;
    ptrdiff_t row;
    ptrdiff_t pixel;
    ptrdiff_t channel;
    int channels;  // 3 or 4
};

// The workers of one rendering, stopped when it ends.
struct WorkersStop {
    void operator()(GradientWorkers* workers) const { gradient_workers_stop(workers); }
};
using Workers = std::unique_ptr<GradientWorkers, WorkersStop>;

template <int channels>
void copy_tile(const uint32_t* words, int32_t width, int32_t height, const ByteLayout& layout, int32_t x0,
               int32_t y0) {
    for (int32_t j = 0; j < height; ++j) {
        const uint32_t* from = words + static_cast<size_t>(j) * static_cast<size_t>(width);
        uint8_t* to = layout.base + (y0 + j) * layout.row + x0 * layout.pixel;
        for (int32_t i = 0; i < width; ++i, to += layout.pixel) {
            const uint32_t word = from[i];
            to[0] = static_cast<uint8_t>(word >> 16);
            to[layout.channel] = static_cast<uint8_t>(word >> 8);
            to[2 * layout.channel] = static_cast<uint8_t>(word);
            if (channels == 4) {
                to[3 * layout.channel] = 255;
            }
        }
    }
}

// Renders the region into the layout, tile by tile. Throws std::bad_alloc
// when memory cannot be had; the region is one the engine takes.
void render_tiles(const GradientSourceList* list, const Region& region, GradientWorkers* workers,
                  const ByteLayout& layout) {
    const int32_t columns = std::min(region.width, tile_columns);
    const int32_t rows = static_cast<int32_t>(std::max<int64_t>(1, std::min<int64_t>(region.height, tile_pixels / columns)));
    std::vector<uint32_t> words(static_cast<size_t>(columns) * static_cast<size_t>(rows));
    for (int32_t y = 0; y < region.height; y += rows) {
        const int32_t height = std::min(rows, region.height - y);
        for (int32_t x = 0; x < region.width; x += columns) {
            const int32_t width = std::min(columns, region.width - x);
            const int32_t left = region.left + x;
            const int32_t top = region.top + y;
            const int32_t status =
                workers != nullptr
                    ? gradient_workers_render(workers, list, words.data(), width, height, 4 * width, left, top)
                    : gradient_render_region(list, words.data(), width, height, 4 * width, left, top);
            // The region and its tiles are ones the engine takes: a refusal
            // is its plan's memory.
            if (status != 0) {
                throw std::bad_alloc();
            }
            if (layout.channels == 3) {
                copy_tile<3>(words.data(), width, height, layout, x, y);
            } else {
                copy_tile<4>(words.data(), width, height, layout, x, y);
            }
        }
    }
}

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
    if (type.kind() != 'u' || type.itemsize() != 1) {
        throw py::type_error("out must be an array of uint8, not " + std::string(py::str(static_cast<const py::handle&>(type))));
    }
    if (array.ndim() != 3 || array.shape(0) != region.height || array.shape(1) != region.width ||
        (array.shape(2) != 3 && array.shape(2) != 4)) {
        const std::string size = std::to_string(region.height) + ", " + std::to_string(region.width);
        throw py::value_error("out must have the shape (" + size + ", 3) or (" + size + ", 4), not " +
                              shape_text(array));
    }
    if (!array.writeable()) {
        throw py::value_error("out is read-only");
    }
    return ByteLayout{static_cast<uint8_t*>(array.mutable_data()), array.strides(0), array.strides(1),
                      array.strides(2), static_cast<int>(array.shape(2))};
}

int32_t threads_argument(py::handle threads) {
    const int32_t count = int32_argument(threads, "threads");
    // As gradient_render takes them.
    if (count < 0 || count > 256) {
        throw py::value_error("threads must be from 0 to 256, not " + std::to_string(count));
    }
    return count;
}

}  // namespace

py::object render(py::handle scene, py::handle width, py::handle height, py::handle left, py::handle top,
                  py::handle threads, py::handle out) {
    const Region region = region_argument(width, height, left, top);
    const int32_t thread_count = threads_argument(threads);
    ByteLayout layout{};
    if (!out.is_none()) {
        layout = out_layout(out, region);
    }
    const std::vector<SourceRecord> records = scene_records(scene);
    py::object target = py::reinterpret_borrow<py::object>(out);
    if (out.is_none()) {
        py::array_t<uint8_t> array({static_cast<py::ssize_t>(region.height), static_cast<py::ssize_t>(region.width),
                                    py::ssize_t{3}});
        layout = ByteLayout{array.mutable_data(), array.strides(0), array.strides(1), array.strides(2), 3};
        target = std::move(array);
    }
    {
        py::gil_scoped_release unlocked;
        const ScopedList list(records);
        Workers workers;
        if (thread_count != 1) {
            workers.reset(gradient_workers_start(thread_count));
            if (!workers) {
                throw std::bad_alloc();
            }
        }
        render_tiles(list.get(), region, workers.get(), layout);
    }
    return target;
}

}  // namespace gradient_python
