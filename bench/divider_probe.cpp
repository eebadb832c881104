#include "divider_probe.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

double seconds_now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

DividerCost probe_divider(const char* path) {
    DividerCost (*probe)() = probe_divider_sse2;
    if (std::strcmp(path, "avx2") == 0) {
        probe = probe_divider_avx2;
    } else if (std::strcmp(path, "avx512") == 0) {
        probe = probe_divider_avx512;
    }
    std::vector<double> roots;
    std::vector<double> divisions;
    for (int run = 0; run < 5; ++run) {
        const DividerCost cost = probe();
        roots.push_back(cost.sqrt_ns);
        divisions.push_back(cost.division_ns);
    }
    std::sort(roots.begin(), roots.end());
    std::sort(divisions.begin(), divisions.end());
    return {roots[2], divisions[2]};
}
