// Channel sums clamped to 0-255 and packed as ARGB8888 pixels, four at a
// time with SSE2 where the platform has it.
#include "pixel_packing.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Four pixels at a time: the saturating packs, to signed 16 bits and then to
// unsigned 8 bits, together clamp each 32-bit sum to 0-255; the bytes are
// then interleaved as blue, green, red and 0xFF, the little-endian order of
// an ARGB8888 word.
void pack(const gradient::ChunkSums& sums, int count, uint32_t* out) {
    int i = 0;
#ifdef __SSE2__
    const __m128i opaque = _mm_set1_epi8(static_cast<char>(0xFF));
    for (; i + 4 <= count; i += 4) {
        const __m128i red = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums.red + i));
        const __m128i green = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums.green + i));
        const __m128i blue = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums.blue + i));
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(red, green), _mm_packs_epi32(blue, blue));
        const __m128i blue_green = _mm_unpacklo_epi8(_mm_srli_si128(bytes, 8), _mm_srli_si128(bytes, 4));
        const __m128i red_opaque = _mm_unpacklo_epi8(bytes, opaque);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi16(blue_green, red_opaque));
    }
#endif
    for (; i < count; ++i) {
        out[i] = gradient::pixel_of(sums.red[i], sums.green[i], sums.blue[i]);
    }
}

}  // namespace

namespace gradient {

void pack_chunk(const ChunkSums& sums, int count, uint32_t* pixels) { pack(sums, count, pixels); }

void resolve_rows(const unsigned char* sums, ptrdiff_t sums_stride, int32_t width, int32_t height,
                  unsigned char* pixels, ptrdiff_t stride) {
    for (int32_t j = 0; j < height; ++j) {
        const auto* in = reinterpret_cast<const int32_t*>(sums + j * sums_stride);
        auto* out = reinterpret_cast<uint32_t*>(pixels + j * stride);
        int32_t i = 0;
#ifdef __SSE2__
        // Four pixels' twelve sums at a time, clamped to 0-255 by the
        // saturating packs (as in pack), then placed in their words.
        for (; i + 4 <= width; i += 4, in += 12) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4));
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 8));
            alignas(16) unsigned char rgb[16];
            _mm_store_si128(reinterpret_cast<__m128i*>(rgb),
                            _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, c)));
            for (int k = 0; k < 4; ++k) {
                out[i + k] = 0xFF000000u | static_cast<uint32_t>(rgb[3 * k]) << 16 |
                             static_cast<uint32_t>(rgb[3 * k + 1]) << 8 | rgb[3 * k + 2];
            }
        }
#endif
        for (; i < width; ++i, in += 3) {
            out[i] = pixel_of(in[0], in[1], in[2]);
        }
    }
}

}  // namespace gradient
