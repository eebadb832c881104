// The pixel kernel at the width of the sse2 path. Compiled for the baseline.
#include "lanes_sse2.h"
#include "point_kernel.h"

void gradient::render_block_sse2(const Block& block) { PointKernel<Sse2Lanes>::render(block); }
