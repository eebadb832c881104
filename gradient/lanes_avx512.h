// Eight lanes of doubles in AVX-512F registers: the lane type of the pixel
// kernel (see point_kernel.h) for the avx512 path. Only for code compiled for
// AVX-512F.
#ifndef GRADIENT_LANES_AVX512_H
#define GRADIENT_LANES_AVX512_H

#include "lanes_avx2.h"

#include <immintrin.h>

#include <stdint.h>

namespace {

struct Avx512Lanes : Avx2Words {
    static constexpr int count = 8;
    using Doubles = __m512d;
    using Mask = __mmask8;
    using Ints = __m256i;

    static Doubles broadcast(double value) { return _mm512_set1_pd(value); }
    static Doubles add(Doubles a, Doubles b) { return _mm512_add_pd(a, b); }
    static Doubles sub(Doubles a, Doubles b) { return _mm512_sub_pd(a, b); }
    static Doubles mul(Doubles a, Doubles b) { return _mm512_mul_pd(a, b); }
    static Doubles div(Doubles a, Doubles b) { return _mm512_div_pd(a, b); }
    static Doubles sqrt(Doubles a) { return _mm512_sqrt_pd(a); }
    static Doubles magnitude(Doubles a) { return _mm512_abs_pd(a); }
    static Doubles rounded_to_single(Doubles a) { return _mm512_cvtps_pd(_mm512_cvtpd_ps(a)); }
    static Mask greater_equal(Doubles a, Doubles b) { return _mm512_cmp_pd_mask(a, b, _CMP_GE_OQ); }
    static Mask less_equal(Doubles a, Doubles b) { return _mm512_cmp_pd_mask(a, b, _CMP_LE_OQ); }
    static Mask less(Doubles a, Doubles b) { return _mm512_cmp_pd_mask(a, b, _CMP_LT_OQ); }
    static Mask both(Mask a, Mask b) { return static_cast<Mask>(a & b); }
    static Doubles only(Doubles a, Mask m) { return _mm512_maskz_mov_pd(m, a); }
    static unsigned bits(Mask m) { return static_cast<unsigned>(m); }
    static void store(double* out, Doubles a) { _mm512_storeu_pd(out, a); }
    static Doubles load(const double* in) { return _mm512_loadu_pd(in); }
    // The lanes in the opposite order.
    static Doubles reversed(Doubles a) { return _mm512_permutexvar_pd(_mm512_set_epi64(0, 1, 2, 3, 4, 5, 6, 7), a); }

    // For the vector pow (vector_pow.h): equality, a choice by mask, and the
    // lanes' bits as 64-bit integers, combined and shifted (AVX-512F has the
    // integer forms only).
    static Mask equal(Doubles a, Doubles b) { return _mm512_cmp_pd_mask(a, b, _CMP_EQ_OQ); }
    static Doubles chosen(Mask m, Doubles a, Doubles b) { return _mm512_mask_blend_pd(m, b, a); }
    static Doubles bits_and(Doubles a, Doubles b) {
        return _mm512_castsi512_pd(_mm512_and_epi64(_mm512_castpd_si512(a), _mm512_castpd_si512(b)));
    }
    static Doubles bits_or(Doubles a, Doubles b) {
        return _mm512_castsi512_pd(_mm512_or_epi64(_mm512_castpd_si512(a), _mm512_castpd_si512(b)));
    }
    static Doubles bits_left_52(Doubles a) {
        return _mm512_castsi512_pd(_mm512_slli_epi64(_mm512_castpd_si512(a), 52));
    }
    static Doubles bits_right_52(Doubles a) {
        return _mm512_castsi512_pd(_mm512_srli_epi64(_mm512_castpd_si512(a), 52));
    }

    static Ints broadcast_ints(int32_t value) { return _mm256_set1_epi32(value); }
    static Ints lane_numbers() { return _mm256_set_epi32(7, 6, 5, 4, 3, 2, 1, 0); }
    static Ints sub_ints(Ints a, Ints b) { return _mm256_sub_epi32(a, b); }
    // Each lane's int32 converted to single precision, then to double.
    static Doubles single_of(Ints a) { return _mm512_cvtps_pd(_mm256_cvtepi32_ps(a)); }

    static Ints truncated(Doubles a) { return _mm512_cvttpd_epi32(a); }
    static Ints load_ints(const int32_t* in) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in)); }
    static void store_ints(int32_t* out, Ints a) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), a); }
    static Ints add_ints(Ints a, Ints b) { return _mm256_add_epi32(a, b); }

    // For the kept picture (see Sse2Lanes).
    static Doubles load_singles(const float* in) { return _mm512_cvtps_pd(_mm256_loadu_ps(in)); }
    static void store_singles(float* out, Doubles a) { _mm256_storeu_ps(out, _mm512_cvtpd_ps(a)); }
    static void store_narrow(int16_t* out, Ints a) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                         _mm_packs_epi32(_mm256_castsi256_si128(a), _mm256_extracti128_si256(a, 1)));
    }
};

}  // namespace

#endif
