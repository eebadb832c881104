// Channel sums as pixels, compiled once a row of the table of paths
// (vector_paths.h) with that row's instruction set: included by the path's
// file alone, so that every packing with vector instructions is a path's.
// The sums come as a chunk's, red, green and blue apart, or as a row of
// interleaved sums, three int32 a pixel. Either way the saturating packs,
// to signed 16 bits and then to unsigned 8 bits, together clamp each sum to
// 0-255 as pixel_of does, and the bytes are then put in their places in
// the ARGB8888 words: the same integer steps as pixel_of's, the same pixels.
#ifndef GRADIENT_PATH_PACKING_H
#define GRADIENT_PATH_PACKING_H

#include "chunk_output.h"
#include "law.h"
#include "pixel_packing.h"

#include <cstddef>
#include <cstdint>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#ifdef __SSSE3__
#include <tmmintrin.h>
#endif

namespace gradient {
namespace {

#ifdef __SSE2__
inline __m128i load_four(const int32_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }

// Four interleaved pixels' twelve sums, clamped to the bytes red, green,
// blue of each pixel in turn, then placed in their words.
inline void pack_four(__m128i first, __m128i second, __m128i third, uint32_t* pixels) {
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(first, second), _mm_packs_epi32(third, third));
#ifdef __SSSE3__
    // One shuffle puts blue, green, red and a zero of each pixel in turn;
    // the zeros are then made 0xFF.
    const __m128i order = _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels),
                     _mm_or_si128(_mm_shuffle_epi8(bytes, order), _mm_set1_epi32(static_cast<int>(0xFF000000u))));
#else
    alignas(16) unsigned char rgb[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(rgb), bytes);
    for (int k = 0; k < 4; ++k) {
        pixels[k] = 0xFF000000u | static_cast<uint32_t>(rgb[3 * k]) << 16 |
                    static_cast<uint32_t>(rgb[3 * k + 1]) << 8 | rgb[3 * k + 2];
    }
#endif
}
#endif

// count pixels from interleaved sums, with term (three int32 a pixel too;
// null for none) added to them on the way, wrapping.
inline void resolve_sums_here(const int32_t* sums, const int32_t* term, int32_t count, uint32_t* pixels) {
    int32_t k = 0;
#ifdef __SSE2__
    // _mm_add_epi32 wraps as wrapping_sum does.
    if (term == nullptr) {
        for (; k + 4 <= count; k += 4, sums += 12) {
            pack_four(load_four(sums), load_four(sums + 4), load_four(sums + 8), pixels + k);
        }
    } else {
        for (; k + 4 <= count; k += 4, sums += 12, term += 12) {
            pack_four(_mm_add_epi32(load_four(sums), load_four(term)),
                      _mm_add_epi32(load_four(sums + 4), load_four(term + 4)),
                      _mm_add_epi32(load_four(sums + 8), load_four(term + 8)), pixels + k);
        }
    }
#endif
    for (; k < count; ++k, sums += 3) {
        if (term == nullptr) {
            pixels[k] = pixel_of(sums[0], sums[1], sums[2]);
        } else {
            pixels[k] = pixel_of(wrapping_sum(sums[0], term[0]), wrapping_sum(sums[1], term[1]),
                                 wrapping_sum(sums[2], term[2]));
            term += 3;
        }
    }
}

// count ARGB8888 pixels as the bytes R, G, B, A in place: red and blue
// swapped in each little-endian word (whose bytes are B, G, R, A). One
// loop of whole words, which the path's instruction set vectorises.
inline void rgba_bytes_here(uint32_t* pixels, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = pixels[i];
        pixels[i] = (p & 0xFF00FF00u) | (p >> 16 & 0xFFu) | (p & 0xFFu) << 16;
    }
}

// The first count columns of a chunk's sums as pixels: four at a time, the
// bytes interleaved as blue, green, red and 0xFF.
inline void pack_chunk(const ChunkSums& sums, int count, uint32_t* out) {
    int i = 0;
#ifdef __SSE2__
    const __m128i opaque = _mm_set1_epi8(static_cast<char>(0xFF));
    for (; i + 4 <= count; i += 4) {
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(load_four(sums.red + i), load_four(sums.green + i)),
                                               _mm_packs_epi32(load_four(sums.blue + i), load_four(sums.blue + i)));
        const __m128i blue_green = _mm_unpacklo_epi8(_mm_srli_si128(bytes, 8), _mm_srli_si128(bytes, 4));
        const __m128i red_opaque = _mm_unpacklo_epi8(bytes, opaque);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi16(blue_green, red_opaque));
    }
#endif
    for (; i < count; ++i) {
        out[i] = pixel_of(sums.red[i], sums.green[i], sums.blue[i]);
    }
}

// Writes count columns of sums to row j of out, from its column from on.
inline void write_chunk(const ChunkSums& sums, int count, const Output& out, int32_t j, int32_t from) {
    unsigned char* row = out.rows + static_cast<ptrdiff_t>(j) * out.stride;
    if (out.kind == OUTPUT_PIXELS) {
        pack_chunk(sums, count, reinterpret_cast<uint32_t*>(row) + from);
        return;
    }
    int32_t* at = reinterpret_cast<int32_t*>(row) + 3 * static_cast<ptrdiff_t>(from);
    if (out.kind == OUTPUT_ADD_SUMS) {
        for (int i = 0; i < count; ++i, at += 3) {
            at[0] = wrapping_sum(at[0], sums.red[i]);
            at[1] = wrapping_sum(at[1], sums.green[i]);
            at[2] = wrapping_sum(at[2], sums.blue[i]);
        }
    } else {
        for (int i = 0; i < count; ++i, at += 3) {
            at[0] = wrapping_difference(at[0], sums.red[i]);
            at[1] = wrapping_difference(at[1], sums.green[i]);
            at[2] = wrapping_difference(at[2], sums.blue[i]);
        }
    }
}

}  // namespace
}  // namespace gradient

#endif
