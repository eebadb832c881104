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

}  // namespace

py::array_t<uint8_t> new_rgb_array(int32_t width, int32_t height, ByteLayout* layout) {
    py::array_t<uint8_t> array({static_cast<py::ssize_t>(height), static_cast<py::ssize_t>(width), py::ssize_t{3}});
    *layout = ByteLayout{array.mutable_data(), array.strides(0), array.strides(1), array.strides(2), 3};
    return array;
}

void write_tiles(int32_t width, int32_t height, const TileWriter& write, const ByteLayout& layout) {
    const int32_t columns = std::min(width, tile_columns);
    const int32_t rows = static_cast<int32_t>(std::max<int64_t>(1, std::min<int64_t>(height, tile_pixels / columns)));
    std::vector<uint32_t> words(static_cast<size_t>(columns) * static_cast<size_t>(rows));
    for (int32_t y = 0; y < height; y += rows) {
        const int32_t tile_height = std::min(rows, height - y);
        for (int32_t x = 0; x < width; x += columns) {
            const int32_t tile_width = std::min(columns, width - x);
            if (!write(words.data(), x, y, tile_width, tile_height)) {
                throw std::bad_alloc();
            }
            if (layout.channels == 3) {
                copy_tile<3>(words.data(), tile_width, tile_height, layout, x, y);
            } else {
                copy_tile<4>(words.data(), tile_width, tile_height, layout, x, y);
            }
        }
    }
}

}  // namespace gradient_python
