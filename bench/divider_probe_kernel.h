// The probe, written once over a lane type (gradient/lanes_*.h): eight
// independent chains of roots, then of divisions, so that the units' rate
// and not their latency is measured. Only intrinsics and plain functions of
// the baseline files here: a library template instantiated in a file
// compiled for a wide instruction set could stand in for the baseline's.
#ifndef BENCH_DIVIDER_PROBE_KERNEL_H
#define BENCH_DIVIDER_PROBE_KERNEL_H

#include "divider_probe.h"


namespace {

template <class L>
struct DividerProbe {
    static constexpr int chains = 8;
    static constexpr long rounds = 200000;

    // Nanoseconds a lane of roots (x = sqrt(x * c), which stays at c) or of
    // divisions (x = c / x, which swings between two ordinary numbers).
    template <bool roots>
    static double ns_per_lane() {
        typename L::Doubles x[chains];
        for (int k = 0; k < chains; ++k) {
            x[k] = L::broadcast(1.5 + k);
        }
        const auto c = L::broadcast(1723.0);
        const double start = seconds_now();
        for (long r = 0; r < rounds; ++r) {
            for (int k = 0; k < chains; ++k) {
                x[k] = roots ? L::sqrt(L::mul(x[k], c)) : L::div(c, x[k]);
            }
        }
        const double elapsed = seconds_now() - start;
        keep(x);
        return elapsed * 1e9 / (static_cast<double>(rounds) * chains * L::count);
    }

    static void keep(typename L::Doubles* x) {
        double lanes[L::count];
        for (int k = 0; k < chains; ++k) {
            L::store(lanes, x[k]);
            volatile double sink = lanes[0];
            (void)sink;
        }
    }

    static DividerCost once() { return {ns_per_lane<true>(), ns_per_lane<false>(), 0.0}; }
};

}  // namespace

#endif
