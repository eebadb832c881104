// One row of kept sums at a time: resolved by the path in use, whose
// packing is a row of the table of paths, and the kept term added or taken
// away; compact sums made and resolved in the baseline's vectors, which
// every path has.
#include "picture_rows.h"

#include "law.h"
#include "vector_paths.h"

#include <algorithm>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr int16_t opaque = 255;
constexpr int16_t near_end = 0;

int16_t clamped(int32_t sum) { return static_cast<int16_t>(std::min<int32_t>(std::max<int32_t>(sum, -32768), 32767)); }

bool near_the_ends(int32_t sum) { return sum > INT32_MAX - gradient::compact_most || sum < INT32_MIN + gradient::compact_most; }

// A pixel as the saturating steps give it: each channel's sum with the
// term's (null: none), exact in int32, clamped to a byte, as saturating to
// 16 bits and then to a byte clamps it.
uint32_t compact_pixel(const int16_t* sums, const int16_t* term) {
    uint32_t pixel = 0;
    for (int c = 3; c >= 0; --c) {
        const int32_t value = sums[c] + (term != nullptr ? term[c] : 0);
        pixel = pixel << 8 | static_cast<uint32_t>(std::min(std::max(value, 0), 255));
    }
    return pixel;
}

#ifdef __SSE2__
__m128i load_two(const int16_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
void store_four(__m128i bytes, uint32_t* at) { _mm_storeu_si128(reinterpret_cast<__m128i*>(at), bytes); }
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

int64_t compact_sums(const int32_t* sums, int32_t count, int16_t* compact) {
    int64_t more = 0;
    for (int32_t i = 0; i < count; ++i, sums += 3, compact += 4) {
        const bool near = near_the_ends(sums[0]) || near_the_ends(sums[1]) || near_the_ends(sums[2]);
        more += static_cast<int64_t>(near) - static_cast<int64_t>(compact[3] == near_end);
        compact[0] = clamped(sums[2]);
        compact[1] = clamped(sums[1]);
        compact[2] = clamped(sums[0]);
        compact[3] = near ? near_end : opaque;
    }
    return more;
}

void resolve_compact(const int16_t* sums, const int16_t* term, int32_t count, uint32_t* pixels) {
    int32_t k = 0;
#ifdef __SSE2__
    // Two pixels a vector; the pack of two gives four pixels' bytes in
    // their order.
    if (term == nullptr) {
        for (; k + 4 <= count; k += 4, sums += 16) {
            store_four(_mm_packus_epi16(load_two(sums), load_two(sums + 8)), pixels + k);
        }
    } else {
        for (; k + 4 <= count; k += 4, sums += 16, term += 16) {
            store_four(_mm_packus_epi16(_mm_adds_epi16(load_two(sums), load_two(term)),
                                        _mm_adds_epi16(load_two(sums + 8), load_two(term + 8))),
                       pixels + k);
        }
    }
#endif
    for (; k < count; ++k, sums += 4) {
        pixels[k] = compact_pixel(sums, term);
        term += term != nullptr ? 4 : 0;
    }
}

void resolve_compact_reversed(const int16_t* sums, const int16_t* last, int32_t count, uint32_t* pixels) {
    int32_t k = 0;
#ifdef __SSE2__
    // The two terms before a pixel's own, swapped, are its and the next's.
    auto reversed_two = [](const int16_t* at) { return _mm_shuffle_epi32(load_two(at - 4), 0x4E); };
    for (; k + 4 <= count; k += 4, sums += 16, last -= 16) {
        store_four(_mm_packus_epi16(_mm_adds_epi16(load_two(sums), reversed_two(last)),
                                    _mm_adds_epi16(load_two(sums + 8), reversed_two(last - 8))),
                   pixels + k);
    }
#endif
    for (; k < count; ++k, sums += 4, last -= 4) {
        pixels[k] = compact_pixel(sums, last);
    }
}

}  // namespace gradient
