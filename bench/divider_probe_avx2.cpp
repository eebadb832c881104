// The divider probe at the avx2 path's width.
#include "divider_probe_kernel.h"
#include "lanes_avx2.h"

DividerCost probe_divider_avx2() { return DividerProbe<Avx2Lanes>::once(); }
