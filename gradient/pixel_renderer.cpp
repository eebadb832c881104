// The pixel renderer: every pixel is the clamped sum of the truncated
// contributions of the sources that reach it, written as ARGB8888 into a
// buffer of the caller's.
//
// Pixels are computed two at a time, (x, y) and (x + 1, y) side by side in the
// two lanes of SSE2 registers. Each lane takes exactly the steps of the law, in
// its precisions: SSE2 rounds every single and double operation on its own,
// as the scalar instructions do.
#include "core.h"
#include "pixel_rows.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <emmintrin.h>

namespace {

// a - b as 32-bit two's complement, without signed overflow.
int32_t wrapping_difference(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// The magnitude as a single-precision value. Taken on the float, it turns
// INT32_MIN into 2^31 rather than leaving it negative, where it would reach
// every pixel; every other value converts as its integer magnitude would.
float magnitude(int32_t value) { return std::fabs(static_cast<float>(value)); }

// The truncated product as a channel contribution. Products that are not
// finite give 0; those beyond 32 bits keep the low 32 bits of their 64-bit
// truncation, and those beyond 64 bits give 0.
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

// Two lanes of doubles, each holding a single-precision value.
__m128d single_lanes(__m128 floats) { return _mm_cvtps_pd(floats); }
__m128d rounded_to_single(__m128d doubles) { return _mm_cvtps_pd(_mm_cvtpd_ps(doubles)); }
__m128d same_in_both(float value) { return _mm_set1_pd(static_cast<double>(value)); }

__m128 absolute(__m128 floats) { return _mm_andnot_ps(_mm_set1_ps(-0.0f), floats); }

// The distances of the pixel pair (columns in the lanes of px, row py) from
// source, by its kind.
__m128d pair_distance(__m128i px, int32_t py, const GradientSource* source) {
    const int32_t kind = source->kind;
    // Point sources, the common kind, are tested for first.
    if (kind == SOURCE_POINT) {
        // dx and dy as 32-bit differences (the vector subtraction wraps) in
        // single precision; squares, sum and root in double; the root rounded
        // to single.
        const __m128d dx = single_lanes(_mm_cvtepi32_ps(_mm_sub_epi32(_mm_set1_epi32(source->x), px)));
        const __m128d dy = same_in_both(static_cast<float>(wrapping_difference(source->y, py)));
        return rounded_to_single(_mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dy, dy))));
    }
    switch (kind) {
    case SOURCE_CONSTANT:
        return same_in_both(magnitude(source->x));
    case SOURCE_HORIZONTAL:
        return same_in_both(magnitude(wrapping_difference(source->y, py)));
    case SOURCE_VERTICAL:
        return single_lanes(absolute(_mm_cvtepi32_ps(_mm_sub_epi32(_mm_set1_epi32(source->x), px))));
    default:
        return _mm_setzero_pd();
    }
}

// scale * distance^exponent for the lanes in counted (bit i for lane i),
// rounded to single; pow is called only for lanes that count. Powers known
// exactly are not asked of pow: d^1 is d, d^0 is 1 (even for NaN), and d^2 is
// d * d, exact in double for a single-precision d, so pow, whose error is below
// one unit in the last place, returns it too.
__m128d pair_falloff(__m128d distance, float scale, float exponent, int counted) {
    // Exponent 1, the common one, is recognised by its bits: one integer test.
    uint32_t exponent_bits;
    std::memcpy(&exponent_bits, &exponent, sizeof exponent_bits);
    __m128d powers;
    if (exponent_bits == 0x3f800000u) {
        powers = distance;
    } else if (exponent == 2.0f) {
        powers = _mm_mul_pd(distance, distance);
    } else if (exponent == 0.0f) {
        powers = _mm_set1_pd(1.0);
    } else {
        double lanes[2];
        _mm_storeu_pd(lanes, distance);
        for (int i = 0; i < 2; ++i) {
            lanes[i] = (counted >> i) & 1 ? std::pow(lanes[i], static_cast<double>(exponent)) : 0.0;
        }
        powers = _mm_loadu_pd(lanes);
    }
    return rounded_to_single(_mm_mul_pd(same_in_both(scale), powers));
}

// The truncated contributions of the products in the two lanes, as 32-bit
// integers in lanes 0 and 1, by the scalar rule.
__m128i lane_contributions(__m128d products) {
    double lanes[2];
    _mm_storeu_pd(lanes, products);
    return _mm_set_epi32(0, 0, contribution(lanes[1]), contribution(lanes[0]));
}

__m128d magnitudes(__m128d doubles) { return _mm_andnot_pd(_mm_set1_pd(-0.0), doubles); }

// The channel sums of a pixel pair, wrapping at 32 bits; lanes 0 and 1 of
// each hold the two pixels, lanes 2 and 3 stay 0.
struct PairSums {
    __m128i red;
    __m128i green;
    __m128i blue;
};

// The sums over the first `visits` sources of the list, newest first.
PairSums pair_sums(__m128i px, int y, const GradientSource* head, int32_t visits) {
    PairSums sums{_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128()};
    const __m128d int32_limit = _mm_set1_pd(2147483648.0);

    const GradientSource* source = head;
    for (int32_t left = visits; left != 0; --left, source = source->next) {
        // A source of another mode changes nothing, and one of radius 0 never
        // counts: neither needs its distance.
        const int32_t mode = source->mode;
        if (static_cast<uint32_t>(mode) > BLEND_SUBTRACT || source->radius == 0) {
            continue;
        }
        const __m128d distance = pair_distance(px, y, source);
        // The range test is exact: both sides in double.
        const __m128d radius = _mm_set1_pd(source->radius);
        const __m128d counts = _mm_cmpge_pd(radius, distance);
        const int counted = _mm_movemask_pd(counts);
        if (counted == 0) {
            continue;
        }

        const __m128d falloff = pair_falloff(distance, source->scale, source->exponent, counted);
        __m128d intensity = _mm_sub_pd(_mm_set1_pd(1.0), _mm_div_pd(falloff, radius));
        // A lane that does not count gets intensity 0, so contributes 0.
        intensity = _mm_and_pd(intensity, counts);
        // Subtracting a contribution is adding that of the negated intensity:
        // negation is exact, truncation toward zero commutes with it, and the
        // sums wrap alike.
        if (mode == BLEND_SUBTRACT) {
            intensity = _mm_xor_pd(intensity, _mm_set1_pd(-0.0));
        }

        const __m128d red = _mm_mul_pd(intensity, _mm_set1_pd(source->red));
        const __m128d green = _mm_mul_pd(intensity, _mm_set1_pd(source->green));
        const __m128d blue = _mm_mul_pd(intensity, _mm_set1_pd(source->blue));
        // The vector truncation gives the scalar rule's result for every
        // product below 2^31 in magnitude, and for +2^31 too (both give
        // 0x80000000). An intensity of magnitude at most 1 keeps every product
        // of a 32-bit channel value within that, at the cost of one test; other
        // intensities (and NaN, which fails the tests) have the products
        // tested, and those out of range take the scalar rule.
        const bool ordinary =
            _mm_movemask_pd(_mm_cmple_pd(magnitudes(intensity), _mm_set1_pd(1.0))) == 3 ||
            _mm_movemask_pd(_mm_and_pd(_mm_and_pd(_mm_cmplt_pd(magnitudes(red), int32_limit),
                                                  _mm_cmplt_pd(magnitudes(green), int32_limit)),
                                       _mm_cmplt_pd(magnitudes(blue), int32_limit))) == 3;
        if (ordinary) {
            sums.red = _mm_add_epi32(sums.red, _mm_cvttpd_epi32(red));
            sums.green = _mm_add_epi32(sums.green, _mm_cvttpd_epi32(green));
            sums.blue = _mm_add_epi32(sums.blue, _mm_cvttpd_epi32(blue));
        } else {
            sums.red = _mm_add_epi32(sums.red, lane_contributions(red));
            sums.green = _mm_add_epi32(sums.green, lane_contributions(green));
            sums.blue = _mm_add_epi32(sums.blue, lane_contributions(blue));
        }
    }
    return sums;
}

// The pair's sums clamped to 0-255, as bytes: red of both pixels, then green,
// then blue. The saturating packs, to signed 16 bits and then to unsigned 8
// bits, together clamp each 32-bit sum to 0-255.
struct PairColours {
    uint8_t bytes[16];
};

PairColours clamped(const PairSums& sums) {
    const __m128i words = _mm_packs_epi32(_mm_unpacklo_epi64(sums.red, sums.green), sums.blue);
    PairColours colours;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(colours.bytes), _mm_packus_epi16(words, words));
    return colours;
}

uint32_t argb(const PairColours& colours, int lane) {
    return 0xFF000000u | static_cast<uint32_t>(colours.bytes[lane]) << 16 |
           static_cast<uint32_t>(colours.bytes[2 + lane]) << 8 | colours.bytes[4 + lane];
}

// The columns x and x + 1, wrapping at 32 bits, in lanes 0 and 1.
__m128i column_pair(int32_t x) {
    return _mm_set_epi32(0, 0, static_cast<int32_t>(static_cast<uint32_t>(x) + 1u), x);
}

// Whether the arguments describe a buffer and a region that can be written:
// see gradient_render_pixels and gradient_render_region.
bool valid_picture(const GradientSourceList* list, const uint32_t* pixels, int32_t width, int32_t height,
                   int32_t stride, int32_t left, int32_t top) {
    if (list == nullptr || pixels == nullptr || width < 1 || height < 1) {
        return false;
    }
    if (stride < 0 || stride / 4 < width || stride % 4 != 0) {
        return false;
    }
    if (static_cast<int64_t>(left) + width > INT32_MAX || static_cast<int64_t>(top) + height > INT32_MAX) {
        return false;
    }
    // The extent in bytes, in 64 bits where it cannot overflow (below 2^63),
    // against what a pointer difference can hold.
    const uint64_t extent = static_cast<uint64_t>(height - 1) * static_cast<uint64_t>(stride) +
                            4u * static_cast<uint64_t>(width);
    return extent <= static_cast<uint64_t>(PTRDIFF_MAX);
}

}  // namespace

namespace gradient {

int32_t visited_sources(const GradientSourceList* list) {
    int32_t visits = 0;
    for (const GradientSource* s = list->head; visits < list->count && s != nullptr; s = s->next) {
        ++visits;
    }
    return visits;
}

void render_row(const GradientSource* head, int32_t visits, int32_t left, int32_t y, int32_t count,
                uint32_t* out) {
    // The second pixel of the last pair of an odd count is computed, never
    // written.
    for (int32_t i = 0; i < count; i += 2) {
        const int32_t x = static_cast<int32_t>(static_cast<uint32_t>(left) + static_cast<uint32_t>(i));
        const PairColours colours = clamped(pair_sums(column_pair(x), y, head, visits));
        out[i] = argb(colours, 0);
        if (i + 1 < count) {
            out[i + 1] = argb(colours, 1);
        }
    }
}

}  // namespace gradient

// The single-pixel operations are lane 0 of the pair computations, so that
// they are the renderer's own steps.
float source_distance(int32_t px, int32_t py, const GradientSource* source) {
    return static_cast<float>(_mm_cvtsd_f64(pair_distance(column_pair(px), py, source)));
}

float source_falloff(float distance, float scale, float exponent) {
    return static_cast<float>(_mm_cvtsd_f64(pair_falloff(same_in_both(distance), scale, exponent, 3)));
}

int32_t gradient_render_region(const GradientSourceList* list, uint32_t* pixels, int32_t width, int32_t height,
                               int32_t stride, int32_t left, int32_t top) {
    if (!valid_picture(list, pixels, width, height, stride, left, top)) {
        return -1;
    }
    const int32_t visits = gradient::visited_sources(list);
    auto* bytes = reinterpret_cast<unsigned char*>(pixels);
    for (int32_t j = 0; j < height; ++j) {
        auto* row = reinterpret_cast<uint32_t*>(bytes + static_cast<ptrdiff_t>(j) * stride);
        gradient::render_row(list->head, visits, left, top + j, width, row);
    }
    return 0;
}

int32_t gradient_render_pixels(const GradientSourceList* list, uint32_t* pixels, int32_t width, int32_t height,
                               int32_t stride) {
    return gradient_render_region(list, pixels, width, height, stride, 0, 0);
}
