// The renderer: every pixel is the clamped sum of the truncated contributions
// of the sources that reach it.
#include "gradient.h"

#include <allegro.h>

#include <cmath>

namespace {

// a - b as 32-bit two's complement, without signed overflow.
int32_t wrapping_difference(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

int32_t wrapping_sum(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// The magnitude as an unsigned value, so that INT32_MIN becomes 2^31 rather
// than staying negative and reaching every pixel.
uint32_t magnitude(int32_t value) {
    return value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
}

// The truncated product as a channel contribution. Products that are not
// finite give 0; those beyond 32 bits keep the low 32 bits of their 64-bit
// truncation, and those beyond 64 bits give 0.
int32_t contribution(double product) {
    if (!std::isfinite(product)) {
        return 0;
    }
    if (product > -2147483649.0 && product < 2147483648.0) {
        return static_cast<int32_t>(product);
    }
    if (product >= -9223372036854775808.0 && product < 9223372036854775808.0) {
        const auto low_bits = static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(product)));
        return static_cast<int32_t>(low_bits);
    }
    return 0;
}

int clamp_channel(int32_t sum) {
    return sum < 0 ? 0 : (sum > 255 ? 255 : sum);
}

}  // namespace

float source_distance(int32_t px, int32_t py, const GradientSource* source) {
    switch (source->kind) {
    case SOURCE_CONSTANT:
        return static_cast<float>(magnitude(source->x));
    case SOURCE_POINT: {
        const double dx = static_cast<float>(wrapping_difference(source->x, px));
        const double dy = static_cast<float>(wrapping_difference(source->y, py));
        return static_cast<float>(std::sqrt(dx * dx + dy * dy));
    }
    case SOURCE_HORIZONTAL:
        return static_cast<float>(magnitude(wrapping_difference(source->y, py)));
    case SOURCE_VERTICAL:
        return static_cast<float>(magnitude(wrapping_difference(source->x, px)));
    default:
        return 0.0f;
    }
}

float source_falloff(float distance, float scale, float exponent) {
    const double power = std::pow(static_cast<double>(distance), static_cast<double>(exponent));
    return static_cast<float>(static_cast<double>(scale) * power);
}

void render_gradient(BITMAP* bitmap, const GradientSourceList* list) {
    if (list == nullptr || bitmap == nullptr) {
        return;
    }
    const int width = bitmap->w;
    const int height = bitmap->h;

    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int32_t red = 0;
            int32_t green = 0;
            int32_t blue = 0;

            // Newest first, count records; a chain that ends early ends the visit.
            const GradientSource* source = list->head;
            for (int32_t i = 0; i < list->count && source != nullptr; ++i, source = source->next) {
                const float distance = source_distance(x, y, source);
                // The range test is exact: both sides widened to double.
                if (source->radius == 0 ||
                    !(static_cast<double>(source->radius) >= static_cast<double>(distance))) {
                    continue;
                }
                const float falloff = source_falloff(distance, source->scale, source->exponent);
                const double intensity = 1.0 - static_cast<double>(falloff) / source->radius;
                if (source->mode == BLEND_ADD) {
                    red = wrapping_sum(red, contribution(intensity * source->red));
                    green = wrapping_sum(green, contribution(intensity * source->green));
                    blue = wrapping_sum(blue, contribution(intensity * source->blue));
                } else if (source->mode == BLEND_SUBTRACT) {
                    red = wrapping_difference(red, contribution(intensity * source->red));
                    green = wrapping_difference(green, contribution(intensity * source->green));
                    blue = wrapping_difference(blue, contribution(intensity * source->blue));
                }
            }

            putpixel(bitmap, x, y, makecol(clamp_channel(red), clamp_channel(green), clamp_channel(blue)));
            if (key[KEY_ESC]) {
                break;
            }
        }
    }
}
