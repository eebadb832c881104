// One row of kept sums at a time, four pixels at once where SSE2 is there;
// on the wider paths (whose processors all have SSSE3) the bytes of four
// pixels are put in order with one shuffle. The same integer steps either
// way: the same pixels.
#include "picture_rows.h"

#include "core.h"
#include "law.h"
#include "pixel_packing.h"

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#include <tmmintrin.h>
#endif

namespace {

#ifdef __SSE2__
// Four pixels from the twelve sums in three vectors. The saturating packs,
// to signed 16 bits and then to unsigned 8 bits, together clamp each sum
// to 0-255, leaving the bytes red, green, blue of each pixel in turn. Read
// as a little-endian word from a pixel's red byte, those three are
// red | green << 8 | blue << 16 (and a byte of the next pixel on top);
// reversed, blue << 8 | green << 16 | red << 24 (and that byte at the
// bottom), which shifted down by a byte is the pixel's ARGB8888 colour.
void pack_four(__m128i first, __m128i second, __m128i third, uint32_t* pixels) {
    alignas(16) unsigned char bytes[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(bytes),
                    _mm_packus_epi16(_mm_packs_epi32(first, second), _mm_packs_epi32(third, third)));
    for (int k = 0; k < 4; ++k) {
        uint32_t word;
        std::memcpy(&word, bytes + 3 * k, sizeof word);
        pixels[k] = 0xFF000000u | __builtin_bswap32(word) >> 8;
    }
}

__m128i load(const int32_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }

// pack_four with the bytes put in order by a shuffle: blue, green, red and
// a zero of each pixel in turn, the zeros then made 0xFF.
__attribute__((target("ssse3"))) void pack_four_shuffled(__m128i first, __m128i second, __m128i third,
                                                          uint32_t* pixels) {
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(first, second), _mm_packs_epi32(third, third));
    const __m128i order = _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels),
                     _mm_or_si128(_mm_shuffle_epi8(bytes, order), _mm_set1_epi32(static_cast<int>(0xFF000000u))));
}

// The whole runs of four of resolve_sums (term null) and
// resolve_sums_with_term; returns how many pixels it did.
__attribute__((target("ssse3"))) int32_t resolve_shuffled(const int32_t* sums, const int32_t* term, int32_t count,
                                                           uint32_t* pixels) {
    int32_t k = 0;
    if (term == nullptr) {
        for (; k + 4 <= count; k += 4, sums += 12) {
            pack_four_shuffled(load(sums), load(sums + 4), load(sums + 8), pixels + k);
        }
        return k;
    }
    for (; k + 4 <= count; k += 4, sums += 12, term += 12) {
        pack_four_shuffled(_mm_add_epi32(load(sums), load(term)), _mm_add_epi32(load(sums + 4), load(term + 4)),
                           _mm_add_epi32(load(sums + 8), load(term + 8)), pixels + k);
    }
    return k;
}

// Whether the path in use is a wider one than SSE2 (asked each row: the
// answer is kept by the engine, without a lock).
bool shuffles() { return std::strcmp(gradient_simd_path(), "sse2") != 0; }
#endif

}  // namespace

namespace gradient {

void resolve_sums(const int32_t* sums, int32_t count, uint32_t* pixels) {
    int32_t k = 0;
#ifdef __SSE2__
    if (shuffles()) {
        k = resolve_shuffled(sums, nullptr, count, pixels);
        sums += 3 * static_cast<int64_t>(k);
    }
    for (; k + 4 <= count; k += 4, sums += 12) {
        pack_four(load(sums), load(sums + 4), load(sums + 8), pixels + k);
    }
#endif
    for (; k < count; ++k, sums += 3) {
        pixels[k] = pixel_of(sums[0], sums[1], sums[2]);
    }
}

void resolve_sums_with_term(const int32_t* sums, const int32_t* term, int32_t count, uint32_t* pixels) {
    int32_t k = 0;
#ifdef __SSE2__
    // _mm_add_epi32 wraps as wrapping_sum does.
    if (shuffles()) {
        k = resolve_shuffled(sums, term, count, pixels);
        sums += 3 * static_cast<int64_t>(k);
        term += 3 * static_cast<int64_t>(k);
    }
    for (; k + 4 <= count; k += 4, sums += 12, term += 12) {
        pack_four(_mm_add_epi32(load(sums), load(term)), _mm_add_epi32(load(sums + 4), load(term + 4)),
                  _mm_add_epi32(load(sums + 8), load(term + 8)), pixels + k);
    }
#endif
    for (; k < count; ++k, sums += 3, term += 3) {
        pixels[k] = pixel_of(wrapping_sum(sums[0], term[0]), wrapping_sum(sums[1], term[1]),
                             wrapping_sum(sums[2], term[2]));
    }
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

}  // namespace gradient
