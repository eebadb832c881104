// The divider floor: what a square root and a division cost per lane when the
// lanes are independent, at each vector path's width, and what a call of the
// platform's pow costs.
#ifndef BENCH_DIVIDER_PROBE_H
#define BENCH_DIVIDER_PROBE_H

struct DividerCost {
    double sqrt_ns;      // per lane
    double division_ns;  // per lane
    double pow_ns;       // a call of the platform's scalar pow
};

// At the width of the path named (sse2, avx2, avx512); call only for a path
// the CPU has. The median of a few runs.
DividerCost probe_divider(const char* path);

// One run at each width (pow_ns left 0).
DividerCost probe_divider_sse2();
DividerCost probe_divider_avx2();
DividerCost probe_divider_avx512();

// A monotonic clock in seconds.
double seconds_now();

#endif
