// Channel sums clamped to 0-255 and packed as ARGB8888 pixels: one pixel
// of the law here, and rows of interleaved sums through the path in use
// (path_packing.h holds the packings of the paths).
#ifndef GRADIENT_PIXEL_PACKING_H
#define GRADIENT_PIXEL_PACKING_H

#include <cstddef>
#include <cstdint>

namespace gradient {

// One pixel of the law: each channel sum clamped to 0-255, packed as
// 0xFF000000 | red << 16 | green << 8 | blue. Defined here, with internal
// linkage, for the loops over pixels that cannot take four at a time.
namespace {
inline uint32_t pixel_of(int32_t red, int32_t green, int32_t blue) {
    const auto clamped = [](int32_t v) { return static_cast<uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); };
    return 0xFF000000u | clamped(red) << 16 | clamped(green) << 8 | clamped(blue);
}
}  // namespace

// Clamps each channel sum (three int32 a pixel) to 0-255 and packs the
// pixels as ARGB8888, a row at a time with the path in use.
void resolve_rows(const unsigned char* sums, ptrdiff_t sums_stride, int32_t width, int32_t height,
                  unsigned char* pixels, ptrdiff_t stride);

// Reorders count ARGB8888 pixels in place as the bytes R, G, B, A (the
// browser's ImageData), with the path in use.
void rgba_bytes(uint32_t* pixels, size_t count);

}  // namespace gradient

#endif
