// The pixel kernel at the width of the wasm128 path, the only one of the
// engine compiled to WebAssembly (with -msimd128).
#include "lanes_wasm128.h"
#include "point_kernel.h"

void gradient::render_span_wasm128(const PicturePlan& plan, int32_t top, int32_t rows, int32_t from,
                                   int32_t count, const Output& out) {
    PointKernel<Wasm128Lanes>::render(plan, top, rows, from, count, out);
}
