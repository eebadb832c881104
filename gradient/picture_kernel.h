// The kept picture's row loops, written once over a lane type: a point
// source's falloffs and compact contributions over a row of offsets, and
// compact sums resolved into pixels with a compact term added on the way,
// forwards or read backwards. L is a lane type (lanes_*.h) with its Words,
// L::word_count int16 lanes; include this header once, in the file compiled for L's
// instruction set, after L's header. Everything here has internal linkage
// (see point_kernel.h).
//
// Why the steps give the law's values lane by lane:
//   - a falloff takes the kernel's own distance and falloff (point_kernel.h)
//     at dx = a, dy = b, both below 2^24, so exact as floats;
//   - a contribution's intensity 1 - falloff / radius is the law's, in
//     double; a subtracting source's contribution is its negation, which
//     the product with the negated channel value gives (negation is exact
//     and rounding symmetric); a product within compact_most + 1 of 0 is
//     within 32 bits, where the vector truncation is the law's, and its
//     value within int16, so the narrowing pack keeps it; a product beyond,
//     or NaN (which fails the test), is left to the full contributions;
//   - a pixel from compact values takes the saturating steps of
//     picture_rows.h's proof.
#ifndef GRADIENT_PICTURE_KERNEL_H
#define GRADIENT_PICTURE_KERNEL_H

#include "law.h"
#include "picture_plan.h"
#include "picture_rows.h"
#include "point_kernel.h"

#include <stdint.h>

namespace {

template <class L>
struct PictureKernel {
    using Doubles = typename L::Doubles;
    using Ints = typename L::Ints;
    using Words = typename L::Words;
    static constexpr unsigned all_lanes = (1u << L::count) - 1u;

    // The falloffs of shape at |dy| = b, |dx| = from .. from + count - 1.
    static void falloffs(const gradient::PlanPoint& shape, int32_t b, int32_t from, int32_t count, float* falloff) {
        const auto dy = static_cast<double>(static_cast<float>(b));
        const Doubles dy_squared = L::broadcast(dy * dy);
        const Doubles scale = L::broadcast(shape.scale);
        const Ints step = L::broadcast_ints(L::count);
        Ints at = L::add_ints(L::broadcast_ints(from), L::lane_numbers());
        for (int32_t k = 0; k < count; k += L::count, at = L::add_ints(at, step)) {
            const Doubles dx = L::single_of(at);
            const Doubles distance = L::rounded_to_single(L::sqrt(L::add(L::mul(dx, dx), dy_squared)));
            const Doubles values = PointKernel<L>::falloff(shape, distance, scale, all_lanes);
            if (k + L::count <= count) {
                L::store_singles(falloff + k, values);
            } else {
                float lanes[L::count];
                L::store_singles(lanes, values);
                for (int32_t i = 0; k + i < count; ++i) {
                    falloff[k + i] = lanes[i];
                }
            }
        }
    }

    // The compact contributions of count falloffs of shape (its channel
    // values negated for a subtracting source, as PlanPoint holds them),
    // into planes blue, green and red; false, with them unfinished, where
    // one does not fit.
    static bool compact_terms(const gradient::PlanPoint& shape, const float* falloff, int32_t count,
                              int16_t* const planes[3]) {
        const Doubles one = L::broadcast(1.0);
        const Doubles radius = L::broadcast(shape.radius);
        const Doubles bound = L::broadcast(gradient::compact_most + 1.0);
        const Doubles by[3] = {L::broadcast(shape.blue), L::broadcast(shape.green), L::broadcast(shape.red)};
        int32_t k = 0;
        for (; k + L::count <= count; k += L::count) {
            const Doubles intensity = L::sub(one, L::div(L::load_singles(falloff + k), radius));
            for (int c = 0; c < 3; ++c) {
                const Doubles product = L::mul(intensity, by[c]);
                if (L::bits(L::less(L::magnitude(product), bound)) != all_lanes) {
                    return false;
                }
                L::store_narrow(planes[c] + k, L::truncated(product));
            }
        }
        const double values[3] = {shape.blue, shape.green, shape.red};
        for (; k < count; ++k) {
            const double intensity = 1.0 - static_cast<double>(falloff[k]) / shape.radius;
            for (int c = 0; c < 3; ++c) {
                const double product = intensity * values[c];
                if (!(product > -(gradient::compact_most + 1.0) && product < gradient::compact_most + 1.0)) {
                    return false;
                }
                planes[c][k] = static_cast<int16_t>(gradient::contribution(product));
            }
        }
        return true;
    }

    // A pixel by the saturating steps: each channel's sum and term, exact
    // in int32, clamped to a byte, as saturating to 16 bits and then to a
    // byte clamps it.
    static uint32_t channel(int16_t sum, int16_t term) {
        const int32_t v = sum + term;
        return static_cast<uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
    static uint32_t pixel(const gradient::CompactRow& sums, int32_t k, int16_t blue, int16_t green, int16_t red) {
        return 0xFF000000u | channel(sums.red[k], red) << 16 | channel(sums.green[k], green) << 8 |
               channel(sums.blue[k], blue);
    }

    // Runs step(at) over count pixels L::word_count at a time, the last
    // ones overlapping those before (written again with the same values)
    // where count is not a multiple of it; gives how many it covered: all
    // of them, or none when there are fewer.
    template <class Step>
    static int32_t in_words(int32_t count, Step&& step) {
        if (count < L::word_count) {
            return 0;
        }
        int32_t at = 0;
        for (; at + L::word_count <= count; at += L::word_count) {
            step(at);
        }
        if (at < count) {
            step(count - L::word_count);
        }
        return count;
    }

    static void resolve_compact(const gradient::CompactRow& sums, const gradient::CompactRow* term, int32_t count,
                                uint32_t* pixels) {
        int32_t k = 0;
        if (term == nullptr) {
            k = in_words(count, [&](int32_t at) {
                L::store_pixels(L::load_words(sums.blue + at), L::load_words(sums.green + at),
                                L::load_words(sums.red + at), pixels + at);
            });
            for (; k < count; ++k) {
                pixels[k] = pixel(sums, k, 0, 0, 0);
            }
            return;
        }
        k = in_words(count, [&](int32_t at) {
            L::store_pixels(L::saturated_sum(L::load_words(sums.blue + at), L::load_words(term->blue + at)),
                            L::saturated_sum(L::load_words(sums.green + at), L::load_words(term->green + at)),
                            L::saturated_sum(L::load_words(sums.red + at), L::load_words(term->red + at)),
                            pixels + at);
        });
        for (; k < count; ++k) {
            pixels[k] = pixel(sums, k, term->blue[k], term->green[k], term->red[k]);
        }
    }

    static void resolve_compact_reversed(const gradient::CompactRow& sums, const gradient::CompactRow& last,
                                         int32_t count, uint32_t* pixels) {
        int32_t k = in_words(count, [&](int32_t at) {
            L::store_pixels(L::saturated_sum(L::load_words(sums.blue + at), L::reversed_words(last.blue - at)),
                            L::saturated_sum(L::load_words(sums.green + at), L::reversed_words(last.green - at)),
                            L::saturated_sum(L::load_words(sums.red + at), L::reversed_words(last.red - at)),
                            pixels + at);
        });
        for (; k < count; ++k) {
            pixels[k] = pixel(sums, k, last.blue[-k], last.green[-k], last.red[-k]);
        }
    }
};

}  // namespace

#endif
