// Channel sums clamped to 0-255 and packed as ARGB8888 pixels.
#ifndef GRADIENT_PIXEL_PACKING_H
#define GRADIENT_PIXEL_PACKING_H

#include "chunk_output.h"

#include <cstddef>
#include <cstdint>

namespace gradient {

// The first count columns of a chunk's sums as pixels.
void pack_chunk(const ChunkSums& sums, int count, uint32_t* pixels);

// Clamps each channel sum (three int32 a pixel) to 0-255 and packs the
// pixels as ARGB8888.
void resolve_rows(const unsigned char* sums, ptrdiff_t sums_stride, int32_t width, int32_t height,
                  unsigned char* pixels, ptrdiff_t stride);

}  // namespace gradient

#endif
