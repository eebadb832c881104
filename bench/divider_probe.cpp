/*
 * Measures the divider floor's costs for a named vector path: that path's probe gives the root and
 * division cost per lane, and a scalar loop here gives the cost of one pow call. Five runs are
 * taken and the median of each figure is kept.
 */
#include "divider_probe.h"
#include "timing.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Nanoseconds a call of pow with exponent 1.5 over distances of a picture,
// the calls independent of one another.
double pow_ns() {
    constexpr int distances = 4096;
    constexpr int rounds = 200;
    std::vector<double> d(distances);
    for (int i = 0; i < distances; ++i) {
        d[i] = static_cast<double>(static_cast<float>(std::sqrt(i * 37.0 + 0.5)));
    }
    // volatile keeps the exponent from being folded in at compile time, and sink keeps sum alive,
    // so the pow calls are neither simplified nor dropped.
    volatile double exponent = 1.5;
    double sum = 0;
    const double start = seconds_now();
    for (int r = 0; r < rounds; ++r) {
        for (int i = 0; i < distances; ++i) {
            sum += std::pow(d[i], exponent);
        }
    }
    const double elapsed = seconds_now() - start;
    volatile double sink = sum;
    (void)sink;
    return elapsed * 1e9 / (static_cast<double>(rounds) * distances);
}

}  // namespace

DividerCost probe_divider(const char* path) {
    DividerCost (*probe)() = nullptr;
// The first row sets probe, and a later row replaces it only when its name equals path, so an
// unknown name falls back to the first row's probe.
#define GRADIENT_PROBE_IF_NAMED(name, lanes, feature, options) \
    if (probe == nullptr || std::strcmp(path, #name) == 0) {   \
        probe = probe_divider_##name;                          \
    }
    GRADIENT_VECTOR_PATHS(GRADIENT_PROBE_IF_NAMED)
#undef GRADIENT_PROBE_IF_NAMED
    std::vector<double> roots;
    std::vector<double> divisions;
    std::vector<double> powers;
    for (int run = 0; run < 5; ++run) {
        const DividerCost cost = probe();
        roots.push_back(cost.sqrt_ns);
        divisions.push_back(cost.division_ns);
        powers.push_back(pow_ns());
    }
    // Each list is sorted on its own, so the three medians may come from different runs.
    std::sort(roots.begin(), roots.end());
    std::sort(divisions.begin(), divisions.end());
    std::sort(powers.begin(), powers.end());
    return {roots[2], divisions[2], powers[2]};
}
