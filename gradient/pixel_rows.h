// The rows of the pixel renderer, for the engine's own renderers: no checks
// of the arguments, which the callers have made.
#ifndef GRADIENT_PIXEL_ROWS_H
#define GRADIENT_PIXEL_ROWS_H

#include "core.h"

namespace gradient {

// The number of records that a rendering visits: count of them, newest
// first, or fewer when the chain ends early.
int32_t visited_sources(const GradientSourceList* list);

// Writes count pixels (ARGB8888) of row y, columns left to left + count - 1,
// into out, from the first visits sources from head. left + count - 1 must
// fit in int32_t.
void render_row(const GradientSource* head, int32_t visits, int32_t left, int32_t y, int32_t count,
                uint32_t* out);

}  // namespace gradient

#endif
