// The pixel kernel at the width of the avx2 path. Compiled for its own
// instruction set (see CMakeLists.txt) and called only where the CPU has it.
#include "lanes_avx2.h"
#include "point_kernel.h"

void gradient::render_block_avx2(const Block& block) { PointKernel<Avx2Lanes>::render(block); }
