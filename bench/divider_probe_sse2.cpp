// The divider probe at the sse2 path's width.
#include "divider_probe_kernel.h"
#include "lanes_sse2.h"

DividerCost probe_divider_sse2() { return DividerProbe<Sse2Lanes>::once(); }
