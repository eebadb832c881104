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

#include <cstdint>

namespace gradient {

struct MirrorTable;
struct TableFill;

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
    // The table of its intensities (mirror_tables.h), or null where they are
    // computed pixel by pixel.
    const MirrorTable* table;
    // The picture's rows and columns, first to last, of the box outside which
    // it counts nowhere (source_reach.h); first above last where it counts
    // on none of the picture's pixels.
    int32_t first_row;
    int32_t last_row;
    int32_t first_column;
    int32_t last_column;
};

struct PicturePlan {
    int32_t left;    // the picture's first column
    int32_t width;   // and how many
    int32_t top;     // the picture's first row
    int32_t height;  // and how many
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
    void* memory;        // the one allocation behind the arrays
    void* table_memory;  // the tables' allocation, or null
    // The tables' values still to be computed (mirror_tables.h): table_fill_count
    // records, in table_pieces pieces together.
    const TableFill* table_fills;
    int32_t table_fill_count;
    int32_t table_pieces;
};

// Plans the picture columns left .. left + width - 1, rows top .. top +
// height - 1, of list's sources: count records of it, newest first, or
// fewer when the chain ends early. Sources that contribute nothing anywhere
// (an unlisted mode, radius 0) are left out. Every rendering of the plan
// stays within those rows and columns. false when its memory cannot be had;
// release_plan frees it. The tables' values are computed before it returns,
// or, with fill_tables false, left to the caller (fill_mirror_table_piece)
// before any rendering.
bool plan_picture(const GradientSourceList* list, int32_t left, int32_t width, int32_t top, int32_t height,
                  PicturePlan* plan, bool fill_tables = true);
void release_plan(PicturePlan* plan);

}  // namespace gradient

#endif
