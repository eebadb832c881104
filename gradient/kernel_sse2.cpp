// The pixel kernel at the width of the sse2 path. Compiled for the baseline.
#include "lanes_sse2.h"
#include "point_kernel.h"

void gradient::render_span_sse2(const PicturePlan& plan, int32_t top, int32_t rows, int32_t from, int32_t count,
                                const Output& out) {
    PointKernel<Sse2Lanes>::render(plan, top, rows, from, count, out);
}
