// Where a source can count: the box of a region outside which it adds
// nothing, tight to the law's range test, and the union of boxes. Worked out
// here only, for every part of the engine and every face that asks
// (gradient_source_reach, gradient_box_union).
#ifndef GRADIENT_SOURCE_REACH_H
#define GRADIENT_SOURCE_REACH_H

#include "core.h"

#include <cstdint>

namespace gradient {

// The smallest box of the width x height region whose top-left pixel is
// (left, top) that holds every pixel where source counts, in the region's
// coordinates; width and height 0 (and left and top 0) when it counts
// nowhere there.
GradientBox reach_box(const GradientSource* source, int32_t width, int32_t height, int32_t left, int32_t top);

// The largest |dx| (0 to 2^31) at which a point source counts on the row of
// |dy| = b, where it counts at dx = 0 there.
int64_t point_row_reach(const GradientSource* source, int64_t b);

bool box_is_empty(const GradientBox& box);

// The smallest box holding both (an empty one holds nothing; two empty ones
// give the box of width and height 0 at (0, 0)). The union's sides are taken
// to fit in int32, as they do for boxes of one region.
GradientBox box_union(const GradientBox& a, const GradientBox& b);

}  // namespace gradient

#endif
