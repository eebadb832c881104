// pixels.cpp: ARGB words to the RGB or RGBA bytes of a numpy array, a
// tile at a time, and ge.render: every tile is a region of the same
// picture, which the engine renders exactly as the whole.
#include "pixels.h"

#include "gil.h"

#include <algorithm>
#include <chrono>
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
// Signals are looked for after every tile, about this many seconds apart.
constexpr double tile_time = 0.02;
constexpr int64_t least_tile_pixels = 256;

// The layout's fields are read into locals once: stores of bytes may alias
// anything, the layout too, and would otherwise reload them every pixel.
// The usual layouts, a contiguous array's, get loops of their own with
// constant strides.
template <int channels, bool contiguous>
void copy_rows(const uint32_t* words, int32_t width, int32_t height, const ByteLayout& layout, int32_t x0,
               int32_t y0) {
    const ptrdiff_t row = layout.row;
    const ptrdiff_t pixel = contiguous ? channels : layout.pixel;
    const ptrdiff_t channel = contiguous ? 1 : layout.channel;
    uint8_t* const base = layout.base + y0 * row + x0 * pixel;
    for (int32_t j = 0; j < height; ++j) {
        const uint32_t* from = words + static_cast<size_t>(j) * static_cast<size_t>(width);
        uint8_t* to = base + j * row;
        for (int32_t i = 0; i < width; ++i, to += pixel) {
            const uint32_t word = from[i];
            to[0] = static_cast<uint8_t>(word >> 16);
            to[channel] = static_cast<uint8_t>(word >> 8);
            to[2 * channel] = static_cast<uint8_t>(word);
            if (channels == 4) {
                to[3 * channel] = 255;
            }
        }
    }
}

void copy_tile(const uint32_t* words, int32_t width, int32_t height, const ByteLayout& layout, int32_t x0,
               int32_t y0) {
    const bool contiguous = layout.channel == 1 && layout.pixel == layout.channels;
    if (layout.channels == 3) {
        (contiguous ? copy_rows<3, true> : copy_rows<3, false>)(words, width, height, layout, x0, y0);
    } else {
        (contiguous ? copy_rows<4, true> : copy_rows<4, false>)(words, width, height, layout, x0, y0);
    }
}

}  // namespace

py::array_t<uint8_t> new_rgb_array(int32_t width, int32_t height, ByteLayout* layout) {
    // A size numpy cannot index is memory that cannot be had (MemoryError),
    // as every other size past the machine's memory is. Both sides are
    // below 2^31, so the byte count is exact in 64 bits.
    if (3 * static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > static_cast<uint64_t>(PTRDIFF_MAX)) {
        throw std::bad_alloc();
    }
    py::array_t<uint8_t> array({static_cast<py::ssize_t>(height), static_cast<py::ssize_t>(width), py::ssize_t{3}});
    *layout = ByteLayout{array.mutable_data(), array.strides(0), array.strides(1), array.strides(2), 3};
    return array;
}

namespace {

// Python's signal handlers (Ctrl-C's KeyboardInterrupt), run between tiles
// with the GIL taken for a moment; their exception is thrown on.
void check_signals() {
    const GilForAMoment locked;
    if (PyErr_CheckSignals() != 0) {
        throw py::error_already_set();
    }
}

// A tile of the picture and where its words are in a picture's scratch.
struct Tile {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    size_t offset;
};

}  // namespace

void write_tiles(int32_t width, int32_t height, const TileWriter& write, const ByteLayout& layout,
                 Failure failure) {
    const int32_t most_columns = std::min(width, tile_columns);
    const int64_t most_rows = std::max<int64_t>(1, std::min<int64_t>(height, tile_pixels / most_columns));
    const size_t most_words = static_cast<size_t>(most_columns) * static_cast<size_t>(most_rows);
    // Kept by the thread between calls: a buffer of a megabyte made and
    // freed each call would come back from the system with fresh pages
    // each time (with the picture's own array, beyond what the allocator
    // keeps), and their faults would cost more than the copy. A picture
    // left as it was on failure is rendered whole into a scratch of its
    // own first, made before anything is written (uninitialised: each word
    // is written before it is read).
    thread_local std::vector<uint32_t> scratch;
    std::unique_ptr<uint32_t[]> whole;
    std::vector<Tile> tiles;
    if (failure == Failure::unchanged) {
        whole.reset(new uint32_t[static_cast<size_t>(width) * static_cast<size_t>(height)]);
    } else {
        scratch.resize(std::max(scratch.size(), most_words));
    }
    // Tiles of about tile_time each, so that signals are looked for that
    // often whatever a pixel costs: the pixels a tile are scaled by the
    // last tile's time, from tile_pixels down to a few hundred.
    int64_t pixels = tile_pixels;
    size_t offset = 0;
    for (int32_t y = 0; y < height;) {
        const int32_t columns = static_cast<int32_t>(std::min<int64_t>(most_columns, pixels));
        const int32_t rows =
            static_cast<int32_t>(std::max<int64_t>(1, std::min<int64_t>(height - y, pixels / columns)));
        for (int32_t x = 0; x < width; x += columns) {
            const Tile tile{x, y, std::min(columns, width - x), rows, offset};
            uint32_t* const words = whole ? whole.get() + offset : scratch.data();
            const auto start = std::chrono::steady_clock::now();
            if (!write(words, tile.x, tile.y, tile.width, tile.height)) {
                throw last_refusal();
            }
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (whole) {
                tiles.push_back(tile);
                offset += static_cast<size_t>(tile.width) * static_cast<size_t>(tile.height);
            } else {
                copy_tile(words, tile.width, tile.height, layout, tile.x, tile.y);
            }
            const double scaled = static_cast<double>(tile.width) * tile.height * (tile_time / std::max(seconds, 1e-6));
            pixels = static_cast<int64_t>(std::min<double>(tile_pixels, std::max<double>(least_tile_pixels, scaled)));
            check_signals();
        }
        y += rows;
    }
    for (const Tile& tile : tiles) {
        copy_tile(whole.get() + tile.offset, tile.width, tile.height, layout, tile.x, tile.y);
    }
}

namespace {

// The workers of one rendering, stopped when it ends.
struct WorkersStop {
    void operator()(GradientWorkers* workers) const { gradient_workers_stop(workers); }
};
using Workers = std::unique_ptr<GradientWorkers, WorkersStop>;

std::string shape_text(const py::array& array) {
    std::string text = "(";
    for (py::ssize_t d = 0; d < array.ndim(); ++d) {
        text += (d == 0 ? "" : ", ") + std::to_string(array.shape(d));
    }
    return text + (array.ndim() == 1 ? ",)" : ")");
}

ByteLayout layout_of(const py::array& array) {
    return ByteLayout{static_cast<uint8_t*>(const_cast<void*>(array.data())), array.strides(0), array.strides(1),
                      array.strides(2), static_cast<int>(array.shape(2))};
}

// out, checked for a width x height picture.
py::array checked_out(py::handle out, int32_t width, int32_t height) {
    if (!py::isinstance<py::array>(out)) {
        throw py::type_error("out must be a numpy.ndarray, not " + type_name(out));
    }
    auto array = py::reinterpret_borrow<py::array>(out);
    const py::dtype type = array.dtype();
    if (type.kind() != 'u' || type.itemsize() != 1) {
        throw py::type_error("out must be an array of uint8, not " +
                             std::string(py::str(static_cast<const py::handle&>(type))));
    }
    if (array.ndim() != 3 || array.shape(0) != height || array.shape(1) != width ||
        (array.shape(2) != 3 && array.shape(2) != 4)) {
        const std::string size = std::to_string(height) + ", " + std::to_string(width);
        throw py::value_error("out must have the shape (" + size + ", 3) or (" + size + ", 4), not " +
                              shape_text(array));
    }
    if (!array.writeable()) {
        throw py::value_error("out is read-only");
    }
    return array;
}

}  // namespace

py::array render(const Scene& scene, int32_t width, int32_t height, int32_t left, int32_t top, int32_t threads,
                 const OutArray& out) {
    if (gradient_check_region(width, height, left, top) != 0 || gradient_check_threads(threads) != 0) {
        throw last_refusal();
    }
    const bool into_out = !out.array.is_none();
    ByteLayout layout{};
    py::array target = into_out ? checked_out(out.array, width, height) : new_rgb_array(width, height, &layout);
    if (into_out) {
        layout = layout_of(target);
    }
    without_gil([&] {
        const ScopedList list(scene.records);
        Workers workers;
        if (threads != 1) {
            workers.reset(gradient_workers_start(threads));
            if (!workers) {
                throw last_refusal();
            }
        }
        // The region and its tiles are ones the engine takes: a refusal is
        // its plan's memory.
        write_tiles(width, height,
                    [&](uint32_t* words, int32_t x, int32_t y, int32_t tile_width, int32_t tile_height) {
                        const int32_t tile_left = left + x;
                        const int32_t tile_top = top + y;
                        return (workers ? gradient_workers_render(workers.get(), list.get(), words, tile_width,
                                                                  tile_height, 4 * tile_width, tile_left, tile_top)
                                        : gradient_render_region(list.get(), words, tile_width, tile_height,
                                                                 4 * tile_width, tile_left, tile_top)) == 0;
                    },
                    layout, into_out ? Failure::unchanged : Failure::partial);
    });
    return target;
}

}  // namespace gradient_python
