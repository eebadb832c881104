// The divider probe at the avx512 path's width.
#include "divider_probe_kernel.h"
#include "lanes_avx512.h"

DividerCost probe_divider_avx512() { return DividerProbe<Avx512Lanes>::once(); }
