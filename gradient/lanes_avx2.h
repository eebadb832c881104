// Four lanes of doubles in AVX2 registers: the lane type of the pixel kernel
// (see point_kernel.h) for the avx2 path. Only for code compiled for AVX2.
#ifndef GRADIENT_LANES_AVX2_H
#define GRADIENT_LANES_AVX2_H

#include "lanes_sse2.h"

#include <immintrin.h>

#include <stdint.h>

namespace {

// Sixteen int16 lanes in AVX2 registers for the compact rows, and SSE2's
// int32 lanes with SSSE3's byte shuffle, which AVX2 implies, for the pixels
// of interleaved sums.
struct Avx2Words : Sse2Words {
    // Sixteen int16 lanes for the compact rows.
    static constexpr int word_count = 16;
    using Words = __m256i;
    static Words load_words(const int16_t* at) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)); }
    static Words saturated_sum(Words a, Words b) { return _mm256_adds_epi16(a, b); }
    // The sixteen from at - 15 to at, at's first: each half reversed by a
    // shuffle, then the halves swapped.
    static Words reversed_words(const int16_t* at) {
        const __m256i order = _mm256_setr_epi8(14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1, 14, 15, 12, 13,
                                               10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1);
        return _mm256_permute4x64_epi64(_mm256_shuffle_epi8(load_words(at - 15), order), 0x4E);
    }
    // Sixteen pixels as Sse2Words makes eight, in each half of the
    // registers (pixels 0-7 and 8-15), then put in order.
    static void store_pixels(Words blue, Words green, Words red, uint32_t* pixels) {
        const __m256i blue_green = _mm256_packus_epi16(blue, green);
        const __m256i red_opaque = _mm256_unpacklo_epi8(_mm256_packus_epi16(red, red), _mm256_set1_epi8(-1));
        const __m256i pairs = _mm256_unpacklo_epi8(blue_green, _mm256_srli_si256(blue_green, 8));
        const __m256i low = _mm256_unpacklo_epi16(pairs, red_opaque);   // pixels 0-3 and 8-11
        const __m256i high = _mm256_unpackhi_epi16(pairs, red_opaque);  // 4-7 and 12-15
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels), _mm256_permute2x128_si256(low, high, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels + 8), _mm256_permute2x128_si256(low, high, 0x31));
    }
    // One shuffle puts blue, green, red and a zero of each pixel in turn;
    // the zeros are then made 0xFF.
    static void store_interleaved_four(Quad first, Quad second, Quad third, uint32_t* pixels) {
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(first, second), _mm_packs_epi32(third, third));
        const __m128i order = _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels),
                         _mm_or_si128(_mm_shuffle_epi8(bytes, order), _mm_set1_epi32(static_cast<int>(0xFF000000u))));
    }
};

struct Avx2Lanes : Avx2Words {
    static constexpr int count = 4;
    using Doubles = __m256d;
    using Mask = __m256d;
    using Ints = __m128i;

    static Doubles broadcast(double value) { return _mm256_set1_pd(value); }
    static Doubles add(Doubles a, Doubles b) { return _mm256_add_pd(a, b); }
    static Doubles sub(Doubles a, Doubles b) { return _mm256_sub_pd(a, b); }
    static Doubles mul(Doubles a, Doubles b) { return _mm256_mul_pd(a, b); }
    static Doubles div(Doubles a, Doubles b) { return _mm256_div_pd(a, b); }
    static Doubles sqrt(Doubles a) { return _mm256_sqrt_pd(a); }
    static Doubles magnitude(Doubles a) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), a); }
    static Doubles rounded_to_single(Doubles a) { return _mm256_cvtps_pd(_mm256_cvtpd_ps(a)); }
    // Ordered, non-signalling comparisons, as SSE2's cmpge, cmple and cmplt
    // give for every value but NaN, which fails each of them too.
    static Mask greater_equal(Doubles a, Doubles b) { return _mm256_cmp_pd(a, b, _CMP_GE_OQ); }
    static Mask less_equal(Doubles a, Doubles b) { return _mm256_cmp_pd(a, b, _CMP_LE_OQ); }
    static Mask less(Doubles a, Doubles b) { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
    static Mask both(Mask a, Mask b) { return _mm256_and_pd(a, b); }
    static Doubles only(Doubles a, Mask m) { return _mm256_and_pd(a, m); }
    static unsigned bits(Mask m) { return static_cast<unsigned>(_mm256_movemask_pd(m)); }
    static void store(double* out, Doubles a) { _mm256_storeu_pd(out, a); }
    static Doubles load(const double* in) { return _mm256_loadu_pd(in); }
    // The lanes in the opposite order.
    static Doubles reversed(Doubles a) { return _mm256_permute4x64_pd(a, 0x1B); }

    // For the vector pow (vector_pow.h): equality, a choice by mask, and the
    // lanes' bits as 64-bit integers, combined and shifted.
    static Mask equal(Doubles a, Doubles b) { return _mm256_cmp_pd(a, b, _CMP_EQ_OQ); }
    static Doubles chosen(Mask m, Doubles a, Doubles b) { return _mm256_blendv_pd(b, a, m); }
    static Doubles bits_and(Doubles a, Doubles b) { return _mm256_and_pd(a, b); }
    static Doubles bits_or(Doubles a, Doubles b) { return _mm256_or_pd(a, b); }
    static Doubles bits_left_52(Doubles a) {
        return _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_castpd_si256(a), 52));
    }
    static Doubles bits_right_52(Doubles a) {
        return _mm256_castsi256_pd(_mm256_srli_epi64(_mm256_castpd_si256(a), 52));
    }

    static Ints broadcast_ints(int32_t value) { return _mm_set1_epi32(value); }
    static Ints lane_numbers() { return _mm_set_epi32(3, 2, 1, 0); }
    static Ints sub_ints(Ints a, Ints b) { return _mm_sub_epi32(a, b); }
    // Each lane's int32 converted to single precision, then to double.
    static Doubles single_of(Ints a) { return _mm256_cvtps_pd(_mm_cvtepi32_ps(a)); }

    static Ints truncated(Doubles a) { return _mm256_cvttpd_epi32(a); }
    static Ints load_ints(const int32_t* in) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(in)); }
    static void store_ints(int32_t* out, Ints a) { _mm_storeu_si128(reinterpret_cast<__m128i*>(out), a); }
    static Ints add_ints(Ints a, Ints b) { return _mm_add_epi32(a, b); }

    // For the kept picture (see Sse2Lanes).
    static Doubles load_singles(const float* in) { return _mm256_cvtps_pd(_mm_loadu_ps(in)); }
    static void store_singles(float* out, Doubles a) { _mm_storeu_ps(out, _mm256_cvtpd_ps(a)); }
    static void store_narrow(int16_t* out, Ints a) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packs_epi32(a, a));
    }
};

}  // namespace

#endif
