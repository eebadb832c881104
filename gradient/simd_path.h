// The vector path of the pixel renderer: chosen once, at the first rendering,
// from what the CPU offers, or forced narrower with the environment variable
// GRADIENT_SIMD (sse2, avx2 or avx512); a path the CPU lacks is never taken,
// the widest narrower one is. Every path gives the same pixels.
#ifndef GRADIENT_SIMD_PATH_H
#define GRADIENT_SIMD_PATH_H

#include "kernel_parts.h"

namespace gradient {

// Renders the block with the path in use.
void render_block(const Block& block);

}  // namespace gradient

#endif
