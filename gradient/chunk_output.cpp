// A chunk's sums written as pixels or into a caller's channel sums.
#include "chunk_output.h"

#include "law.h"
#include "pixel_packing.h"

namespace gradient {

// Column i of the chunk lands at picture column from + i of row j. j * stride is taken in
// ptrdiff_t so that tall buffers do not overflow int.
void write_chunk(const ChunkSums& sums, int count, const Output& out, int32_t j, int32_t from) {
    unsigned char* row = out.rows + static_cast<ptrdiff_t>(j) * out.stride;
    if (out.kind == OUTPUT_PIXELS) {
        pack_chunk(sums, count, reinterpret_cast<uint32_t*>(row) + from);
        return;
    }
    // Three int32 a pixel, so column from starts at int32 index 3 * from (from 2 gives index 6).
    // Every kind but add takes away, wrapping at 32 bits.
    int32_t* at = reinterpret_cast<int32_t*>(row) + 3 * static_cast<ptrdiff_t>(from);
    if (out.kind == OUTPUT_ADD_SUMS) {
        for (int i = 0; i < count; ++i, at += 3) {
            at[0] = gradient::wrapping_sum(at[0], sums.red[i]);
            at[1] = gradient::wrapping_sum(at[1], sums.green[i]);
            at[2] = gradient::wrapping_sum(at[2], sums.blue[i]);
        }
    } else {
        for (int i = 0; i < count; ++i, at += 3) {
            at[0] = gradient::wrapping_difference(at[0], sums.red[i]);
            at[1] = gradient::wrapping_difference(at[1], sums.green[i]);
            at[2] = gradient::wrapping_difference(at[2], sums.blue[i]);
        }
    }
}

}  // namespace gradient
