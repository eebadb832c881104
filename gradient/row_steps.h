// The steps of a row that every vector path shares: the base of the row, and
// the point sources that may count on it.
#ifndef GRADIENT_ROW_STEPS_H
#define GRADIENT_ROW_STEPS_H

#include "picture_plan.h"

#include <cstdint>

namespace gradient {

// A point source that may count on one row of a chunk, with its dy^2 there
// and the row of its table for that row's |dy| where it has one.
struct RowPoint {
    const PlanPoint* point;
    double dy_squared;          // (y - py as a float)^2, exact in double
    const double* intensities;  // the table's row (mirror_tables.h), or null
    int32_t reach;              // the table's reach
};

// The uniform sums plus what the horizontal sources give on row y.
void row_base(const PicturePlan& plan, int32_t y, int32_t base[3]);

// Takes up to capacity point sources, from plan.points[*cursor] on, that may
// count on row y within the columns left .. left + count - 1, and advances
// *cursor past the last one looked at; returns how many, 0 only when none
// is left. The others cannot count anywhere there: their reach's box (in
// their plan records) holds none of those pixels.
int select_row_points(const PicturePlan& plan, int32_t y, int32_t left, int32_t count, int32_t* cursor,
                      RowPoint* out, int capacity);

}  // namespace gradient

#endif
