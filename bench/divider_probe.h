// The divider floor: what a square root and a division cost per lane when the
// lanes are independent, at each vector path's width, and what a call of the
// platform's pow costs.
#ifndef BENCH_DIVIDER_PROBE_H
#define BENCH_DIVIDER_PROBE_H

#include "timing.h"
#include "vector_paths.h"

struct DividerCost {
    double sqrt_ns;      // per lane
    double division_ns;  // per lane
    double pow_ns;       // a call of the platform's scalar pow
};

// At the width of the path named (a row of gradient/vector_paths.h); call
// only for a path the CPU has. The median of a few runs.
DividerCost probe_divider(const char* path);

// One run at each path's width (pow_ns left 0), divider_probe_path.cpp.
#define GRADIENT_DECLARE_PROBE(name, lanes, feature, options) DividerCost probe_divider_##name();
GRADIENT_VECTOR_PATHS(GRADIENT_DECLARE_PROBE)
#undef GRADIENT_DECLARE_PROBE

#endif
