// The rows of the pixel renderer, for the engine's own renderers: no checks
// of the arguments, which the callers have made.
#ifndef GRADIENT_PIXEL_ROWS_H
#define GRADIENT_PIXEL_ROWS_H

#include "core.h"

#include <cstddef>

namespace gradient {

// Whether the arguments describe a buffer and a region that can be written:
// see gradient_render_pixels and gradient_render_region.
bool valid_picture(const GradientSourceList* list, const uint32_t* pixels, int32_t width, int32_t height,
                   int32_t stride, int32_t left, int32_t top);

// The number of records that a rendering visits: count of them, newest
// first, or fewer when the chain ends early.
int32_t visited_sources(const GradientSourceList* list);

// Renders picture pixels (left .. left + width - 1, top .. top + height - 1)
// as ARGB8888 into rows stride bytes apart from pixels. left + width and
// top + height must fit in int32_t.
void render_rows(const GradientSourceList* list, int32_t left, int32_t top, int32_t width, int32_t height,
                 unsigned char* pixels, ptrdiff_t stride);

// gradient_render_region on threads threads (0: one a core), as
// gradient_render_parallel renders a whole picture; the same results.
int32_t render_region_parallel(const GradientSourceList* list, uint32_t* pixels, int32_t width, int32_t height,
                               int32_t stride, int32_t left, int32_t top, int32_t threads);

}  // namespace gradient

#endif
