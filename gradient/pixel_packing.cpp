// Rows of channel sums as pixels, each row packed by the path in use, and
// pixels as RGBA bytes.
#include "pixel_packing.h"

#include "vector_paths.h"

namespace gradient {

void resolve_rows(const unsigned char* sums, ptrdiff_t sums_stride, int32_t width, int32_t height,
                  unsigned char* pixels, ptrdiff_t stride) {
    const ResolveSums resolve = path_kernels().resolve_sums;
    for (int32_t j = 0; j < height; ++j) {
        resolve(reinterpret_cast<const int32_t*>(sums + j * sums_stride), nullptr, width,
                reinterpret_cast<uint32_t*>(pixels + j * stride));
    }
}

void rgba_bytes(uint32_t* pixels, size_t count) { path_kernels().rgba_bytes(pixels, count); }

}  // namespace gradient
