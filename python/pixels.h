// pixels.h: the engine's ARGB8888 words as the RGB or RGBA bytes of a
// numpy array, which may be a view with any strides. A picture is produced
// a tile at a time into a scratch buffer of words and copied out with the
// array's strides, so that any view is written in place and the scratch
// stays small and in cache.
#ifndef PYTHON_PIXELS_H
#define PYTHON_PIXELS_H

#include "arguments.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace gradient_python {

// Where the bytes of an array go: pixel (x, y)'s channel c (red, green,
// blue, alpha) is at base + y * row + x * pixel + c * channel.
struct ByteLayout {
    uint8_t* base;
    ptrdiff_t row;
    ptrdiff_t pixel;
    ptrdiff_t channel;
    int channels;  // 3 or 4; alpha is 255
};

// A new (height, width, 3) uint8 array and its layout.
pybind11::array_t<uint8_t> new_rgb_array(int32_t width, int32_t height, ByteLayout* layout);

// Writes the tile of width x height pixels whose top-left pixel is (x, y) of
// the whole as ARGB words, rows 4 * width bytes apart; false when memory
// cannot be had, with gradient_refusal's reason.
using TileWriter = std::function<bool(uint32_t* words, int32_t x, int32_t y, int32_t width, int32_t height)>;

// What a write that fails leaves of the layout's pixels: the tiles written
// so far (a new array, thrown away with the error), or nothing (a caller's
// array, at the cost of 4 bytes a pixel of scratch).
enum class Failure { partial, unchanged };

// Fills the layout's width x height pixels tile by tile through write,
// called without the GIL. Between tiles, about 20 ms apart, the GIL is taken
// for a moment to run Python's signal handlers: an exception of theirs (the
// KeyboardInterrupt of Ctrl-C) is thrown as pybind11::error_already_set.
// Each thread that calls it keeps its scratch buffer, up to a megabyte, for
// its next call. Throws std::bad_alloc when its scratch cannot be had, and
// the core's Refusal when write fails.
void write_tiles(int32_t width, int32_t height, const TileWriter& write, const ByteLayout& layout,
                 Failure failure);

// ge.render: the picture of scene over the width x height region from
// (left, top) on threads threads (0: one a usable core), into out (a
// writable uint8 array of shape (height, width, 3) or (height, width, 4),
// alpha 255) or into a new (height, width, 3) array; returns the array. The
// GIL is released while the engine renders.
pybind11::array render(const Scene& scene, int32_t width, int32_t height, int32_t left, int32_t top,
                       int32_t threads, const OutArray& out);

}  // namespace gradient_python

#endif
