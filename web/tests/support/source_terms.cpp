// The native engine's gradient_source_at, for the package's tests: reads
// lines of a source's call arguments (scale and exponent as the bits of
// their floats) and a pixel, "kind mode scale exponent x y red green blue
// radius px py", and prints "reached red green blue" for each.
#include "core.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

int main() {
    long long v[12];
    while (std::scanf("%lld %lld %lld %lld %lld %lld %lld %lld %lld %lld %lld %lld", &v[0], &v[1], &v[2], &v[3],
                      &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &v[11]) == 12) {
        float scale;
        float exponent;
        const auto scale_bits = static_cast<uint32_t>(v[2]);
        const auto exponent_bits = static_cast<uint32_t>(v[3]);
        std::memcpy(&scale, &scale_bits, sizeof scale);
        std::memcpy(&exponent, &exponent_bits, sizeof exponent);
        GradientSourceList list;
        source_list_init(&list);
        if (source_list_add(&list, static_cast<int32_t>(v[0]), static_cast<int32_t>(v[1]), scale, exponent,
                            static_cast<int32_t>(v[4]), static_cast<int32_t>(v[5]), static_cast<int32_t>(v[6]),
                            static_cast<int32_t>(v[7]), static_cast<int32_t>(v[8]), static_cast<int32_t>(v[9])) != 0) {
            return 1;
        }
        int32_t reached = 0;
        int32_t channels[3] = {0, 0, 0};
        if (gradient_source_at(list.head, static_cast<int32_t>(v[10]), static_cast<int32_t>(v[11]), &reached,
                               channels) != 0) {
            return 1;
        }
        std::printf("%d %d %d %d\n", reached, channels[0], channels[1], channels[2]);
        source_list_clear(&list);
    }
    return 0;
}
