// The law for one source at one distance, step by step in the law's
// precisions.
#include "law.h"

#include <cmath>
#include <cstring>

namespace {

// The magnitude as a single-precision value. Taken on the float, it turns
// INT32_MIN into 2^31 rather than leaving it negative, where it would reach
// every pixel; every other value converts as its integer magnitude would.
float magnitude(int32_t value) { return std::fabs(static_cast<float>(value)); }

double power_of(float distance, float exponent) {
    const auto d = static_cast<double>(distance);
    switch (gradient::power_rule(exponent)) {
    case gradient::POWER_ONE:
        return d;
    case gradient::POWER_TWO:
        return d * d;
    case gradient::POWER_ZERO:
        return 1.0;
    default:
        return std::pow(d, static_cast<double>(exponent));
    }
}

}  // namespace

namespace gradient {

float source_distance(int32_t px, int32_t py, const GradientSource* source) {
    switch (source->kind) {
    case SOURCE_CONSTANT:
        return magnitude(source->x);
    case SOURCE_POINT: {
        // dx and dy as 32-bit differences in single precision; squares, sum
        // and root in double; the root rounded to single.
        const auto dx = static_cast<double>(static_cast<float>(wrapping_difference(source->x, px)));
        const auto dy = static_cast<double>(static_cast<float>(wrapping_difference(source->y, py)));
        return static_cast<float>(std::sqrt(dx * dx + dy * dy));
    }
    case SOURCE_HORIZONTAL:
        return magnitude(wrapping_difference(source->y, py));
    case SOURCE_VERTICAL:
        return magnitude(wrapping_difference(source->x, px));
    default:
        return 0.0f;
    }
}

// pow is not called where its value is known exactly: d^1 is d, d^0 is 1
// and d^2 is d * d, exact in double for a single-precision d; pow, whose
// error is below one unit in the last place, returns those values too.
PowerRule power_rule(float exponent) {
    // Exponent 1, the common one, is recognised by its bits.
    uint32_t bits;
    std::memcpy(&bits, &exponent, sizeof bits);
    if (bits == 0x3f800000u) {
        return POWER_ONE;
    }
    if (exponent == 2.0f) {
        return POWER_TWO;
    }
    if (exponent == 0.0f) {
        return POWER_ZERO;
    }
    return POWER_LIBRARY;
}

float source_falloff(float distance, float scale, float exponent) {
    return static_cast<float>(static_cast<double>(scale) * power_of(distance, exponent));
}

bool contributes(const GradientSource* source) {
    return static_cast<uint32_t>(source->mode) <= BLEND_SUBTRACT && source->radius != 0;
}

int32_t contribution(double product) {
    if (product > -2147483649.0 && product < 2147483648.0) {  // NaN fails
        return static_cast<int32_t>(product);
    }
    if (product >= -9223372036854775808.0 && product < 9223372036854775808.0) {
        const auto low_bits = static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(product)));
        return static_cast<int32_t>(low_bits);
    }
    return 0;
}

bool counts_at(const GradientSource* source, float distance) {
    return contributes(source) && static_cast<double>(source->radius) >= static_cast<double>(distance);
}

double signed_intensity(const GradientSource* source, float falloff) {
    const double intensity = 1.0 - static_cast<double>(falloff) / static_cast<double>(source->radius);
    return source->mode == BLEND_SUBTRACT ? -intensity : intensity;
}

void contributions_at(const GradientSource* source, double intensity, int32_t channels[3]) {
    channels[0] = contribution(intensity * static_cast<double>(source->red));
    channels[1] = contribution(intensity * static_cast<double>(source->green));
    channels[2] = contribution(intensity * static_cast<double>(source->blue));
}

void contributions_of(const GradientSource* source, const double* intensity, int32_t count, int32_t* channels) {
    for (int32_t i = 0; i < count; ++i, channels += 3) {
        contributions_at(source, intensity[i], channels);
    }
}

void add_source_at(const GradientSource* source, float distance, int32_t sums[3]) {
    if (!counts_at(source, distance)) {
        return;
    }
    int32_t channels[3];
    contributions_at(source, signed_intensity(source, source_falloff(distance, source->scale, source->exponent)),
                     channels);
    sums[0] = wrapping_sum(sums[0], channels[0]);
    sums[1] = wrapping_sum(sums[1], channels[1]);
    sums[2] = wrapping_sum(sums[2], channels[2]);
}

}  // namespace gradient
