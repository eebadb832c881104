// The pixel kernel at the width of the avx512 path. Compiled for its own
// instruction set (see CMakeLists.txt) and called only where the CPU has it.
#include "lanes_avx512.h"
#include "point_kernel.h"

void gradient::render_block_avx512(const Block& block) { PointKernel<Avx512Lanes>::render(block); }
