// Tables of point sources' intensities over the offsets (|dx|, |dy|) from
// the source, made once a plan, so that a source's terms at its mirrored
// offsets, and at those of the other sources of its shape, are read rather
// than computed again.
//
// Why a table's value is the law's. A point source's term at a pixel
// depends on the pixel only through dx and dy, the wrapped 32-bit
// differences of the source's and the pixel's coordinates, converted to
// single precision: its distance is single(sqrt(double(dx)^2 +
// double(dy)^2)), and nothing after that reads the pixel. Conversion to
// single precision rounds to nearest, symmetrically about 0, so float(-v) =
// -float(v) for every int32 v but INT32_MIN, and squaring drops the sign
// exactly: the distance, hence the term, is the same at (dx, dy), (-dx, dy),
// (dx, -dy) and (-dx, -dy). Where no difference wraps between the source
// and any pixel of the picture, dx = x - px and dy = y - py exactly, so the
// term is a function of |x - px| and |y - py|. The intensity 1 - falloff /
// radius reads only the distance, the scale, the exponent and the radius,
// not the place or the colour: sources that share those share the table.
// A table is made for a source only when
//   - its radius is positive and below 2^24, so that an offset of magnitude
//     v > radius converts to a float above the radius (exact below 2^24,
//     at least 2^24 beyond) and the source does not count there: a row or a
//     vector of columns wholly beyond the table's reach gets nothing;
//   - no difference wraps between it and any pixel of the picture, and none
//     is INT32_MIN, whose negation int32 lacks (the offsets a table holds
//     are below its radius, so below 2^24);
// and the tables together fit in the plan's budget (core.h); the other
// sources are computed pixel by pixel.
#ifndef GRADIENT_MIRROR_TABLES_H
#define GRADIENT_MIRROR_TABLES_H

#include "picture_plan.h"

#include <cstddef>
#include <cstdint>

namespace gradient {

// One row of a shape's intensities: at values + a, the intensity at |dx| =
// a (0 where the source does not count), for a from 0 to reach +
// chunk_padding at least, so that a vector whose first column's offset is
// within the reach, or a vector's width below it, is read from the row
// (forwards right of the source, backwards left of it) without a test of
// its end. reach is the largest |dx| at which the shape counts on the row,
// or the largest |dx| of the picture that a member of the shape needs where
// that is smaller: a vector wholly beyond it gets nothing.
struct TableRow {
    double* values;
    int32_t reach;
};

// One shape's intensities: row b (|dy| = b, from 0 to rows - 1) at rows[b].
// The rows are as long as the shape's reach on each, no longer.
struct MirrorTable {
    const TableRow* rows;
    int32_t row_count;
};

// Row b of table, or null beyond its rows.
inline const TableRow* mirror_table_row(const MirrorTable& table, int64_t b) {
    return b < table.row_count ? &table.rows[b] : nullptr;
}

// What is left to fill of one table: its rows, filled in pieces of
// piece_rows rows from piece first_piece of the plan's on.
struct TableFill {
    const PlanPoint* shape;
    const TableRow* rows;
    int32_t row_count;
    int32_t piece_rows;
    int32_t first_piece;
};

// The most memory that tables may take for a picture of pixels pixels.
uint64_t mirror_table_budget(uint64_t pixels);

// Makes the tables of plan's point sources that are worth one, within the
// budget, for the picture rows top .. top + height - 1 of the plan's
// columns, and points those sources' records at them; their memory is
// plan->table_memory, taken from what earlier plans of the process gave
// back where it is large enough (release_mirror_tables). Without memory, no
// source gets one. The tables' values are left to fill_mirror_tables, or
// piece by piece to fill_mirror_table_piece, before any rendering of the
// plan.
void plan_mirror_tables(PicturePlan* plan, PlanPoint* points, int32_t top, int32_t height);

// Fills piece piece (0 to plan.table_pieces - 1) of the plan's tables: a
// few rows of one table, none written by another piece, so that threads may
// fill the pieces at once.
void fill_mirror_table_piece(const PicturePlan& plan, int32_t piece);
void fill_mirror_tables(const PicturePlan& plan);

// Gives the plan's table memory back for later plans of the process
// (kept_memory.h).
void release_mirror_tables(PicturePlan* plan);

}  // namespace gradient

#endif
