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

// One channel as the saturating steps give it: the 16-bit sum (both within
// 16 bits, so exact in int32) saturated, then clamped to a byte.
uint32_t channel_of(int16_t sum, int16_t term) {
    return static_cast<uint32_t>(std::min(std::max(sum + term, 0), 255));
}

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
    auto load = [](const int16_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
    if (term == nullptr) {
        for (; k + 4 <= count; k += 4, sums += 16) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + k), _mm_packus_epi16(load(sums), load(sums + 8)));
        }
    } else {
        for (; k + 4 <= count; k += 4, sums += 16, term += 16) {
            const __m128i first = _mm_adds_epi16(load(sums), load(term));
            const __m128i second = _mm_adds_epi16(load(sums + 8), load(term + 8));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + k), _mm_packus_epi16(first, second));
        }
    }
#endif
    for (; k < count; ++k, sums += 4) {
        const int16_t zero[4] = {0, 0, 0, 0};
        const int16_t* t = term != nullptr ? term : zero;
        pixels[k] = channel_of(sums[3], t[3]) << 24 | channel_of(sums[2], t[2]) << 16 |
                    channel_of(sums[1], t[1]) << 8 | channel_of(sums[0], t[0]);
        if (term != nullptr) {
            term += 4;
        }
    }
}

}  // namespace gradient
