// One row of kept sums at a time: resolved by the path in use, whose
// packing is a row of the table of paths, and the kept term added or taken
// away; compact sums made and resolved in the baseline's vectors, which
// every path has.
#include "picture_rows.h"

#include "law.h"
#include "pixel_packing.h"
#include "vector_paths.h"

#include <algorithm>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr int16_t near_end = -32768;

int16_t clamped(int32_t sum) { return static_cast<int16_t>(std::min<int32_t>(std::max<int32_t>(sum, -32767), 32767)); }

bool near_the_ends(int32_t sum) {
    return sum > INT32_MAX - gradient::compact_most || sum < INT32_MIN + gradient::compact_most;
}

// A pixel as the saturating steps give it: each channel's sum and term,
// exact in int32, clamped to a byte, as saturating to 16 bits and then to
// a byte clamps it.
uint32_t channel(int16_t sum, int16_t term) { return static_cast<uint32_t>(std::min(std::max(sum + term, 0), 255)); }
uint32_t compact_pixel(const gradient::CompactRow& sums, int32_t k, int16_t blue, int16_t green, int16_t red) {
    return 0xFF000000u | channel(sums.red[k], red) << 16 | channel(sums.green[k], green) << 8 |
           channel(sums.blue[k], blue);
}

#ifdef __SSE2__
// Runs eight(at) over count pixels eight at a time, the last eight
// overlapping the ones before (written again with the same values) where
// count is not a multiple of eight; gives how many it covered: all of them,
// or none when there are fewer than eight.
template <class Eight>
int32_t in_eights(int32_t count, Eight&& eight) {
    if (count < 8) {
        return 0;
    }
    int32_t at = 0;
    for (; at + 8 <= count; at += 8) {
        eight(at);
    }
    if (at < count) {
        eight(count - 8);
    }
    return count;
}

__m128i load_eight(const int16_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }

// The eight before at, last first.
__m128i reversed_eight(const int16_t* at) {
    const __m128i x = load_eight(at - 7);
    return _mm_shuffle_epi32(_mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0x1B), 0x1B), 0x4E);
}

// Eight pixels from their channels' 16-bit values: each packed to bytes,
// then interleaved as blue, green, red and 0xFF.
void store_eight(__m128i blue, __m128i green, __m128i red, uint32_t* pixels) {
    const __m128i blue_green = _mm_packus_epi16(blue, green);
    const __m128i red_opaque = _mm_unpacklo_epi8(_mm_packus_epi16(red, red), _mm_set1_epi8(-1));
    const __m128i pairs = _mm_unpacklo_epi8(blue_green, _mm_srli_si128(blue_green, 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels), _mm_unpacklo_epi16(pairs, red_opaque));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + 4), _mm_unpackhi_epi16(pairs, red_opaque));
}
#endif

}  // namespace

namespace gradient {

void resolve_sums(const int32_t* sums, int32_t count, uint32_t* pixels) {
    path_kernels().resolve_sums(sums, nullptr, count, pixels);
}

void resolve_sums_with_term(const int32_t* sums, const int32_t* term, int32_t count, uint32_t* pixels) {
    path_kernels().resolve_sums(sums, term, count, pixels);
}

void add_term(int32_t* sums, const int32_t* term, int32_t count, int32_t sign) {
    const int64_t values = 3 * static_cast<int64_t>(count);
    if (sign > 0) {
        for (int64_t i = 0; i < values; ++i) {
            sums[i] = wrapping_sum(sums[i], term[i]);
        }
    } else {
        for (int64_t i = 0; i < values; ++i) {
            sums[i] = wrapping_difference(sums[i], term[i]);
        }
    }
}

void resolve_sums_with_term_reversed(const int32_t* sums, const int32_t* last, int32_t count, uint32_t* pixels) {
    for (int32_t k = 0; k < count; ++k, sums += 3, last -= 3) {
        pixels[k] = pixel_of(wrapping_sum(sums[0], last[0]), wrapping_sum(sums[1], last[1]),
                             wrapping_sum(sums[2], last[2]));
    }
}

void add_term_reversed(int32_t* sums, const int32_t* last, int32_t count, int32_t sign) {
    for (int32_t k = 0; k < count; ++k, sums += 3, last -= 3) {
        for (int c = 0; c < 3; ++c) {
            sums[c] = sign > 0 ? wrapping_sum(sums[c], last[c]) : wrapping_difference(sums[c], last[c]);
        }
    }
}

void add_compact_term(int32_t* sums, const CompactRow& term, int32_t count, int32_t sign) {
    for (int32_t k = 0; k < count; ++k, sums += 3) {
        sums[0] = wrapping_sum(sums[0], sign * term.red[k]);
        sums[1] = wrapping_sum(sums[1], sign * term.green[k]);
        sums[2] = wrapping_sum(sums[2], sign * term.blue[k]);
    }
}

void add_compact_term_reversed(int32_t* sums, const CompactRow& last, int32_t count, int32_t sign) {
    for (int32_t k = 0; k < count; ++k, sums += 3) {
        sums[0] = wrapping_sum(sums[0], sign * last.red[-k]);
        sums[1] = wrapping_sum(sums[1], sign * last.green[-k]);
        sums[2] = wrapping_sum(sums[2], sign * last.blue[-k]);
    }
}

void row_falloffs(const GradientSource* source, int32_t b, int32_t from, int32_t count, float* falloff) {
    GradientSource origin = *source;
    origin.x = 0;
    origin.y = 0;
    for (int32_t k = 0; k < count; ++k) {
        falloff[k] = source_falloff(source_distance(-(from + k), -b, &origin), source->scale, source->exponent);
    }
}

void full_terms_of(const GradientSource* source, const float* falloff, int32_t count, int32_t* terms) {
    for (int32_t k = 0; k < count; ++k, terms += 3) {
        contributions_at(source, signed_intensity(source, falloff[k]), terms);
    }
}

bool compact_terms_of(const GradientSource* source, const float* falloff, int32_t count, int16_t* const planes[3]) {
    constexpr double bound = compact_most + 1.0;
    const double colour[3] = {static_cast<double>(source->blue), static_cast<double>(source->green),
                              static_cast<double>(source->red)};
    for (int32_t k = 0; k < count; ++k) {
        const double intensity = signed_intensity(source, falloff[k]);
        for (int c = 0; c < 3; ++c) {
            const double product = intensity * colour[c];
            // Within 32 bits the law truncates straight (contribution).
            if (!(product > -bound && product < bound)) {  // NaN fails
                return false;
            }
            planes[c][k] = static_cast<int16_t>(contribution(product));
        }
    }
    return true;
}

int64_t compact_sums(const int32_t* sums, int32_t count, int16_t* blue, int16_t* green, int16_t* red) {
    int64_t more = 0;
    for (int32_t i = 0; i < count; ++i, sums += 3) {
        const bool near = near_the_ends(sums[0]) || near_the_ends(sums[1]) || near_the_ends(sums[2]);
        more += static_cast<int64_t>(near) - static_cast<int64_t>(blue[i] == near_end);
        blue[i] = near ? near_end : clamped(sums[2]);
        green[i] = clamped(sums[1]);
        red[i] = clamped(sums[0]);
    }
    return more;
}

void resolve_compact(const CompactRow& sums, const CompactRow* term, int32_t count, uint32_t* pixels) {
    int32_t k = 0;
#ifdef __SSE2__
    if (term == nullptr) {
        k = in_eights(count, [&](int32_t at) {
            store_eight(load_eight(sums.blue + at), load_eight(sums.green + at), load_eight(sums.red + at),
                        pixels + at);
        });
    } else {
        k = in_eights(count, [&](int32_t at) {
            store_eight(_mm_adds_epi16(load_eight(sums.blue + at), load_eight(term->blue + at)),
                        _mm_adds_epi16(load_eight(sums.green + at), load_eight(term->green + at)),
                        _mm_adds_epi16(load_eight(sums.red + at), load_eight(term->red + at)), pixels + at);
        });
    }
#endif
    for (; k < count; ++k) {
        pixels[k] = term == nullptr ? compact_pixel(sums, k, 0, 0, 0)
                                    : compact_pixel(sums, k, term->blue[k], term->green[k], term->red[k]);
    }
}

void resolve_compact_reversed(const CompactRow& sums, const CompactRow& last, int32_t count, uint32_t* pixels) {
    int32_t k = 0;
#ifdef __SSE2__
    k = in_eights(count, [&](int32_t at) {
        store_eight(_mm_adds_epi16(load_eight(sums.blue + at), reversed_eight(last.blue - at)),
                    _mm_adds_epi16(load_eight(sums.green + at), reversed_eight(last.green - at)),
                    _mm_adds_epi16(load_eight(sums.red + at), reversed_eight(last.red - at)), pixels + at);
    });
#endif
    for (; k < count; ++k) {
        pixels[k] = compact_pixel(sums, k, last.blue[-k], last.green[-k], last.red[-k]);
    }
}

}  // namespace gradient
