// Where the kernels put what they render: a chunk of a row's channel sums,
// and the buffer it goes into, as pixels or into a caller's channel sums
// (written by path_packing.h's write_chunk).
#ifndef GRADIENT_CHUNK_OUTPUT_H
#define GRADIENT_CHUNK_OUTPUT_H

#include <cstddef>
#include <cstdint>

namespace gradient {

// Columns a kernel sums at once: its channel sums live in three arrays of
// this many int32 (and a vector's worth more, computed but never written).
constexpr int chunk_columns = 256;
constexpr int chunk_padding = 8;
constexpr int chunk_capacity = chunk_columns + chunk_padding;

// The channel sums of a chunk, red, green and blue apart.
struct ChunkSums {
    int32_t red[chunk_capacity];
    int32_t green[chunk_capacity];
    int32_t blue[chunk_capacity];
};

// Where rendered rows go. rows points at the first row's first column of
// the span rendered.
enum OutputKind {
    OUTPUT_PIXELS,     // ARGB8888, 4 bytes a pixel
    OUTPUT_ADD_SUMS,   // three int32 a pixel, the contributions added
    OUTPUT_TAKE_SUMS   // the same, the contributions taken away
};
struct Output {
    OutputKind kind;
    unsigned char* rows;
    ptrdiff_t stride;
};

}  // namespace gradient

#endif
