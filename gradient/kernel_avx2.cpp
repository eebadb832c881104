// The pixel kernel at the width of the avx2 path. Compiled for its own
// instruction set (see CMakeLists.txt) and called only where the CPU has it.
#include "lanes_avx2.h"
#include "point_kernel.h"

void gradient::render_span_avx2(const PicturePlan& plan, int32_t top, int32_t rows, int32_t from, int32_t count,
                                const Output& out) {
    PointKernel<Avx2Lanes>::render(plan, top, rows, from, count, out);
}
