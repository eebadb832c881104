// rgb_tiles.cpp: ARGB words to the RGB or RGBA bytes of a numpy array, a
// tile at a time.
#include "rgb_tiles.h"

#include <algorithm>
#include <new>
#include <vector>

namespace py = pybind11;

namespace gradient_python {

namespace {

// About a megabyte of words a tile: large enough that each of several
// workers has rows of its own, small enough to stay in cache for the copy.
// Columns are bounded too, so that a tile's stride fits in int32_t.
constexpr int64_t tile_pixels = 1 << 18;
constexpr int32_t tile_columns = 1 << 16;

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

void write_tiles(int32_t width, int32_t height, const TileWriter& write, const ByteLayout& layout) {
    const int32_t columns = std::min(width, tile_columns);
    const int32_t rows = static_cast<int32_t>(std::max<int64_t>(1, std::min<int64_t>(height, tile_pixels / columns)));
    // Kept by the thread between calls: a buffer of a megabyte made and
    // freed each call would come back from the system with fresh pages
    // each time (with the picture's own array, beyond what the allocator
    // keeps), and their faults would cost more than the copy.
    thread_local std::vector<uint32_t> scratch;
    scratch.resize(std::max(scratch.size(), static_cast<size_t>(columns) * static_cast<size_t>(rows)));
    uint32_t* const words = scratch.data();
    for (int32_t y = 0; y < height; y += rows) {
        const int32_t tile_height = std::min(rows, height - y);
        for (int32_t x = 0; x < width; x += columns) {
            const int32_t tile_width = std::min(columns, width - x);
            if (!write(words, x, y, tile_width, tile_height)) {
                throw std::bad_alloc();
            }
            copy_tile(words, tile_width, tile_height, layout, x, y);
        }
    }
}

}  // namespace gradient_python
