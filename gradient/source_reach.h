// Where a source can count: the box of a region outside which it adds
// nothing. Worked out here only, for every part of the engine that asks.
#ifndef GRADIENT_SOURCE_REACH_H
#define GRADIENT_SOURCE_REACH_H

#include "core.h"

#include <cstdint>

namespace gradient {

// The largest magnitude of a 32-bit offset (dx or dy, wrapped) at which a
// point, horizontal or vertical source of this radius can count; -1 where
// it counts nowhere. Below 2^24 it is the radius itself.
int64_t offset_reach(int32_t radius);

// The pixels of the width x height region whose top-left pixel is (left,
// top) outside which source counts nowhere, in the region's coordinates;
// width and height 0 (and left and top 0) when it counts nowhere there.
GradientBox reach_box(const GradientSource* source, int32_t width, int32_t height, int32_t left, int32_t top);

bool box_is_empty(const GradientBox& box);

// The smallest box holding both (an empty one holds nothing).
GradientBox box_union(const GradientBox& a, const GradientBox& b);

}  // namespace gradient

#endif
