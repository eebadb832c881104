// The plan of a picture, made once per call and shared read-only by every
// band, span and thread of it: the list read once and sorted by what its
// sources need (the same everywhere, per row, per column, per pixel), with
// the uniform sums and the columns' sums worked out, and each point source
// in the kernel's form. Compiled for the baseline; the vector kernels
// (point_kernel.h) take it as it is.
#ifndef GRADIENT_PICTURE_PLAN_H
#define GRADIENT_PICTURE_PLAN_H

#include "core.h"
#include "law.h"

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

// A point source as the kernel meets it: every value it needs, already in
// double where the law takes it in double.
struct PlanPoint {
    int32_t x;
    int32_t y;
    double radius;
    double scale;
    double exponent;
    PowerRule power;
    // Whether every intensity where it counts is known to lie within -1 to 1
    // (see bounded_intensity), so that no product needs a range test.
    bool bounded;
    // Exponent 1, scale 1 and bounded: the falloff is the distance itself.
    bool plain;
    // The channel values, negated for a subtracting source: negation is
    // exact, the product's rounding is symmetric, truncation toward zero
    // commutes with negation and the sums wrap alike, so adding the negated
    // contribution is subtracting the contribution.
    double red;
    double green;
    double blue;
};

// A point source that may count on one row of a chunk, with its dy^2 there.
struct RowPoint {
    const PlanPoint* point;
    double dy_squared;  // (y - py as a float)^2, exact in double
};

struct PicturePlan {
    int32_t left;   // the picture's first column
    int32_t width;  // and how many
    int32_t uniform[3];  // what the sources that are the same everywhere give
    const GradientSource* const* horizontal;  // the sources summed once a row
    int32_t horizontal_count;
    // What the vertical sources give in each column of the picture, width +
    // chunk_padding values a channel (0 past width); null when there is none.
    const int32_t* column_red;
    const int32_t* column_green;
    const int32_t* column_blue;
    const PlanPoint* points;  // those with plain set first
    int32_t point_count;
    void* memory;  // the one allocation behind the arrays
};

// Plans the picture columns left .. left + width - 1 of list's sources:
// count records of it, newest first, or fewer when the chain ends early.
// Sources that contribute nothing anywhere (an unlisted mode, radius 0) are
// left out. false when its memory cannot be had; release_plan frees it.
bool plan_picture(const GradientSourceList* list, int32_t left, int32_t width, PicturePlan* plan);
void release_plan(PicturePlan* plan);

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

// Renders picture rows top .. top + rows - 1, columns plan.left + from ..
// plan.left + from + count - 1 (within the plan's) into out, with the
// vector path in use (simd_path.cpp). top + rows must fit in int32_t.
void render_span(const PicturePlan& plan, int32_t top, int32_t rows, int32_t from, int32_t count,
                 const Output& out);

// For the kernels.

// The uniform sums plus what the horizontal sources give on row y.
void row_base(const PicturePlan& plan, int32_t y, int32_t base[3]);

// Takes up to capacity point sources, from plan.points[*cursor] on, that may
// count on row y within the columns left .. left + count - 1, and advances
// *cursor past the last one looked at; returns how many, 0 only when none
// is left. The others cannot count anywhere there (see the proof at the
// test).
int select_row_points(const PicturePlan& plan, int32_t y, int32_t left, int32_t count, int32_t* cursor,
                      RowPoint* out, int capacity);

// Writes count columns of sums to row j of out, from its column from on.
void write_chunk(const ChunkSums& sums, int count, const Output& out, int32_t j, int32_t from);

// Clamps each channel sum (three int32 a pixel) to 0-255 and packs the
// pixels as ARGB8888.
void resolve_rows(const unsigned char* sums, ptrdiff_t sums_stride, int32_t width, int32_t height,
                  unsigned char* pixels, ptrdiff_t stride);

// The vector paths' kernels.
void render_span_sse2(const PicturePlan& plan, int32_t top, int32_t rows, int32_t from, int32_t count,
                      const Output& out);
void render_span_avx2(const PicturePlan& plan, int32_t top, int32_t rows, int32_t from, int32_t count,
                      const Output& out);
void render_span_avx512(const PicturePlan& plan, int32_t top, int32_t rows, int32_t from, int32_t count,
                        const Output& out);
void render_span_wasm128(const PicturePlan& plan, int32_t top, int32_t rows, int32_t from, int32_t count,
                         const Output& out);

}  // namespace gradient

#endif
