// The parts of the pixel renderer that every vector path shares, compiled
// for the baseline: the law for one source at one distance, the sources whose
// distance is the same over the whole picture, a row or a column, the point
// sources prepared for one row, and the packing of channel sums into pixels.
#ifndef GRADIENT_KERNEL_PARTS_H
#define GRADIENT_KERNEL_PARTS_H

#include "core.h"

#include <cstddef>
#include <cstdint>

namespace gradient {

// Columns a block's chunk holds: its channel sums live in three arrays of
// this many int32 (and a vector's worth more, written but never packed).
constexpr int chunk_columns = 256;
constexpr int chunk_capacity = chunk_columns + 8;

// The channel sums of a chunk, red, green and blue apart.
struct ChunkSums {
    int32_t red[chunk_capacity];
    int32_t green[chunk_capacity];
    int32_t blue[chunk_capacity];
};

// How a source raises its distance: the powers known exactly, and pow.
enum PowerRule { POWER_ONE, POWER_TWO, POWER_ZERO, POWER_LIBRARY };

// A point source as the kernel meets it on one row: every value it needs,
// already in double where the law takes it in double.
struct RowPoint {
    int32_t x;
    double dy_squared;  // (y - py as a float)^2, exact in double
    double radius;
    double scale;
    double exponent;
    PowerRule power;
    // Whether every intensity where it counts is known to lie within -1 to 1
    // (see bounded_intensity), so that no product needs a range test.
    bool bounded;
    // The channel values, negated for a subtracting source: negation is
    // exact, the product's rounding is symmetric, truncation toward zero
    // commutes with negation and the sums wrap alike, so adding the negated
    // contribution is subtracting the contribution.
    double red;
    double green;
    double blue;
};

// A block of pixels to render: the picture pixels (left .. left + width - 1,
// top .. top + height - 1) from the first visits sources from head, into rows
// stride bytes apart starting at pixels.
struct Block {
    const GradientSource* head;
    int32_t visits;
    int32_t left;
    int32_t top;
    int32_t width;
    int32_t height;
    unsigned char* pixels;
    ptrdiff_t stride;
    int32_t uniform[3];  // the sums of the sources that are the same everywhere
};

// The truncated product as a channel contribution, by the scalar rule:
// products that are not finite give 0; those beyond 32 bits keep the low 32
// bits of their 64-bit truncation, and those beyond 64 bits give 0.
int32_t contribution(double product);

// Adds (wrapping at 32 bits) what source gives at distance to sums, when it
// counts there.
void add_source_at(const GradientSource* source, float distance, int32_t sums[3]);

// The sums of the sources whose distance is the same at every pixel
// (constant sources and unlisted kinds).
void uniform_sums(const GradientSource* head, int32_t visits, int32_t sums[3]);

// Adds what the horizontal sources give on row y to sums.
void add_row_sums(const GradientSource* head, int32_t visits, int32_t y, int32_t sums[3]);

// Sets the chunk's sums, columns left .. left + count - 1, to what the
// vertical sources give in each column (0 past count).
void column_sums(const GradientSource* head, int32_t visits, int32_t left, int32_t count, ChunkSums* sums);

// Prepares up to capacity point sources that may count on row y within
// columns left .. left + count - 1, walking on from *cursor with *remaining
// records left to visit (both advanced); returns how many, 0 only when none
// is left. Sources that cannot count anywhere there are passed over (see the
// proof at the test).
int prepare_row_points(const GradientSource** cursor, int32_t* remaining, int32_t y, int32_t left, int32_t count,
                       RowPoint* points, int capacity);

// The sums clamped to 0-255 and packed as ARGB8888 into out.
void pack_pixels(const ChunkSums& sums, int count, uint32_t* out);

// The vector paths: each renders a block with the point kernel at its width.
void render_block_sse2(const Block& block);
void render_block_avx2(const Block& block);
void render_block_avx512(const Block& block);

}  // namespace gradient

#endif
