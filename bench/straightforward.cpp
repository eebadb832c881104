/*
 * Renders the bitmap one pixel at a time: every source in the list is measured from the pixel, and
 * each one whose radius reaches it adds or subtracts a per-channel amount, one minus its scaled,
 * powered distance over the radius, times the channel. The three sums are clamped to 0..255 and
 * packed with makecol.
 */
#include "straightforward.h"

#include <cmath>
#include <cstdint>

#include <allegro.h>

namespace {

// Subtracts as unsigned 32-bit values, so extreme coordinates wrap instead of overflowing as
// signed.
int32_t difference(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

float distance(int32_t px, int32_t py, const GradientSource* s) {
    switch (s->kind) {
    case SOURCE_CONSTANT:
        // A constant source's distance is its x, whatever the pixel.
        return std::fabs(static_cast<float>(s->x));
    case SOURCE_POINT: {
        const double dx = static_cast<float>(difference(s->x, px));
        const double dy = static_cast<float>(difference(s->y, py));
        return static_cast<float>(std::sqrt(dx * dx + dy * dy));
    }
    case SOURCE_HORIZONTAL:
        return std::fabs(static_cast<float>(difference(s->y, py)));
    case SOURCE_VERTICAL:
        return std::fabs(static_cast<float>(difference(s->x, px)));
    default:
        return 0.0f;
    }
}

// Non-finite products give 0, products in int32 range truncate toward zero, products in int64
// range keep the low 32 bits of their truncation, and larger ones give 0.
int32_t truncated(double product) {
    if (!std::isfinite(product)) {
        return 0;
    }
    if (product > -2147483649.0 && product < 2147483648.0) {
        return static_cast<int32_t>(product);
    }
    if (product >= -9223372036854775808.0 && product < 9223372036854775808.0) {
        return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(product))));
    }
    return 0;
}

// A sum that a subtraction took below zero wraps to a large unsigned value; read as signed it is
// negative and clamps to 0.
int clamp(uint32_t sum) {
    const auto value = static_cast<int32_t>(sum);
    return value < 0 ? 0 : (value > 255 ? 255 : value);
}

}  // namespace

void straightforward_render(BITMAP* bitmap, const GradientSourceList* list) {
    for (int y = 0; y < bitmap->h; ++y) {
        for (int x = 0; x < bitmap->w; ++x) {
            uint32_t sums[3] = {0, 0, 0};
            const GradientSource* s = list->head;
            for (int32_t i = 0; i < list->count; ++i, s = s->next) {
                const float d = distance(x, y, s);
                // Skips radius zero and distances past the radius; the negated comparison skips a
                // NaN too.
                if (s->radius == 0 || !(static_cast<double>(s->radius) >= static_cast<double>(d))) {
                    continue;
                }
                const double power = std::pow(static_cast<double>(d), static_cast<double>(s->exponent));
                const auto e = static_cast<float>(static_cast<double>(s->scale) * power);
                const int32_t values[3] = {s->red, s->green, s->blue};
                for (int c = 0; c < 3; ++c) {
                    // For example, e = 250 with radius 500 gives t = 0.5, and red 255 gives 127.5,
                    // truncated to 127.
                    const double t = 1.0 - static_cast<double>(e) / s->radius;
                    const auto amount = static_cast<uint32_t>(truncated(t * values[c]));
                    // Modes other than add and subtract add nothing.
                    if (s->mode == BLEND_ADD) {
                        sums[c] += amount;
                    } else if (s->mode == BLEND_SUBTRACT) {
                        sums[c] -= amount;
                    }
                }
            }
            putpixel(bitmap, x, y, makecol(clamp(sums[0]), clamp(sums[1]), clamp(sums[2])));
            // Esc ends only the current row; the next row still renders.
            if (key[KEY_ESC]) {
                break;
            }
        }
    }
}
