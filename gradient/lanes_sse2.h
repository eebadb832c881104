// Two lanes of doubles in SSE2 registers, the baseline of every x86-64: the
// lane type of the pixel kernel (see point_kernel.h) for the sse2 path, and
// the int16 and int32 lanes of the kept picture's rows and of the packing
// of sums, which the wider x86-64 paths take too.
#ifndef GRADIENT_LANES_SSE2_H
#define GRADIENT_LANES_SSE2_H

#include <emmintrin.h>

#include <stdint.h>

namespace {

// Eight int16 lanes in an SSE2 register, for the kept picture's compact
// rows (picture_kernel.h): every x86-64 path takes these.
struct Sse2Words {
    static constexpr int word_count = 8;
    using Words = __m128i;

    static Words load_words(const int16_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
    static Words saturated_sum(Words a, Words b) { return _mm_adds_epi16(a, b); }
    // The eight from at - 7 to at, at's first.
    static Words reversed_words(const int16_t* at) {
        const __m128i x = load_words(at - 7);
        return _mm_shuffle_epi32(_mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0x1B), 0x1B), 0x4E);
    }
    // Eight pixels from their channels' values: each saturated to a byte
    // (0-255), then interleaved as blue, green, red and 0xFF.
    static void store_pixels(Words blue, Words green, Words red, uint32_t* pixels) {
        const __m128i blue_green = _mm_packus_epi16(blue, green);
        const __m128i red_opaque = _mm_unpacklo_epi8(_mm_packus_epi16(red, red), _mm_set1_epi8(-1));
        const __m128i pairs = _mm_unpacklo_epi8(blue_green, _mm_srli_si128(blue_green, 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels), _mm_unpacklo_epi16(pairs, red_opaque));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + 4), _mm_unpackhi_epi16(pairs, red_opaque));
    }

    // Four int32 lanes, for the packing of sums (path_packing.h).
    using Quad = __m128i;
    static Quad load_quad(const int32_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
    static Quad add_quads(Quad a, Quad b) { return _mm_add_epi32(a, b); }
    // Four pixels from their twelve interleaved sums (red, green, blue of
    // each in turn), each saturated to a byte, then placed in their words.
    static void store_interleaved_four(Quad first, Quad second, Quad third, uint32_t* pixels) {
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(first, second), _mm_packs_epi32(third, third));
        alignas(16) unsigned char rgb[16];
        _mm_store_si128(reinterpret_cast<__m128i*>(rgb), bytes);
        for (int k = 0; k < 4; ++k) {
            pixels[k] = 0xFF000000u | static_cast<uint32_t>(rgb[3 * k]) << 16 |
                        static_cast<uint32_t>(rgb[3 * k + 1]) << 8 | rgb[3 * k + 2];
        }
    }
    // Four pixels from their sums, a quad a channel, the same way.
    static void store_planar_four(Quad red, Quad green, Quad blue, uint32_t* pixels) {
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(red, green), _mm_packs_epi32(blue, blue));
        const __m128i blue_green = _mm_unpacklo_epi8(_mm_srli_si128(bytes, 8), _mm_srli_si128(bytes, 4));
        const __m128i red_opaque = _mm_unpacklo_epi8(bytes, _mm_set1_epi8(-1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels), _mm_unpacklo_epi16(blue_green, red_opaque));
    }
};

struct Sse2Lanes : Sse2Words {
    static constexpr int count = 2;
    using Doubles = __m128d;
    using Mask = __m128d;
    using Ints = __m128i;  // the lanes' int32 values in its low 64 bits

    static Doubles broadcast(double value) { return _mm_set1_pd(value); }
    static Doubles add(Doubles a, Doubles b) { return _mm_add_pd(a, b); }
    static Doubles sub(Doubles a, Doubles b) { return _mm_sub_pd(a, b); }
    static Doubles mul(Doubles a, Doubles b) { return _mm_mul_pd(a, b); }
    static Doubles div(Doubles a, Doubles b) { return _mm_div_pd(a, b); }
    static Doubles sqrt(Doubles a) { return _mm_sqrt_pd(a); }
    static Doubles magnitude(Doubles a) { return _mm_andnot_pd(_mm_set1_pd(-0.0), a); }
    static Doubles rounded_to_single(Doubles a) { return _mm_cvtps_pd(_mm_cvtpd_ps(a)); }
    static Mask greater_equal(Doubles a, Doubles b) { return _mm_cmpge_pd(a, b); }
    static Mask less_equal(Doubles a, Doubles b) { return _mm_cmple_pd(a, b); }
    static Mask less(Doubles a, Doubles b) { return _mm_cmplt_pd(a, b); }
    static Mask both(Mask a, Mask b) { return _mm_and_pd(a, b); }
    static Doubles only(Doubles a, Mask m) { return _mm_and_pd(a, m); }
    static unsigned bits(Mask m) { return static_cast<unsigned>(_mm_movemask_pd(m)); }
    static void store(double* out, Doubles a) { _mm_storeu_pd(out, a); }
    static Doubles load(const double* in) { return _mm_loadu_pd(in); }
    // The lanes in the opposite order.
    static Doubles reversed(Doubles a) { return _mm_shuffle_pd(a, a, 1); }

    // For the vector pow (vector_pow.h): equality, a choice by mask, and the
    // lanes' bits as 64-bit integers, combined and shifted.
    static Mask equal(Doubles a, Doubles b) { return _mm_cmpeq_pd(a, b); }
    static Doubles chosen(Mask m, Doubles a, Doubles b) { return _mm_or_pd(_mm_and_pd(m, a), _mm_andnot_pd(m, b)); }
    static Doubles bits_and(Doubles a, Doubles b) { return _mm_and_pd(a, b); }
    static Doubles bits_or(Doubles a, Doubles b) { return _mm_or_pd(a, b); }
    static Doubles bits_left_52(Doubles a) { return _mm_castsi128_pd(_mm_slli_epi64(_mm_castpd_si128(a), 52)); }
    static Doubles bits_right_52(Doubles a) { return _mm_castsi128_pd(_mm_srli_epi64(_mm_castpd_si128(a), 52)); }

    static Ints broadcast_ints(int32_t value) { return _mm_set1_epi32(value); }
    static Ints lane_numbers() { return _mm_set_epi32(3, 2, 1, 0); }
    static Ints sub_ints(Ints a, Ints b) { return _mm_sub_epi32(a, b); }
    // Each lane's int32 converted to single precision, then to double.
    static Doubles single_of(Ints a) { return _mm_cvtps_pd(_mm_cvtepi32_ps(a)); }

    static Ints truncated(Doubles a) { return _mm_cvttpd_epi32(a); }
    static Ints load_ints(const int32_t* in) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in)); }
    static void store_ints(int32_t* out, Ints a) { _mm_storel_epi64(reinterpret_cast<__m128i*>(out), a); }
    static Ints add_ints(Ints a, Ints b) { return _mm_add_epi32(a, b); }

    // For the kept picture: floats into and out of the lanes (exact both
    // ways for a double that is a float), and the lanes' int32 values, each
    // within int16, stored as int16.
    static Doubles load_singles(const float* in) {
        return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(in))));
    }
    static void store_singles(float* out, Doubles a) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_castps_si128(_mm_cvtpd_ps(a)));
    }
    static void store_narrow(int16_t* out, Ints a) {
        const int32_t two = _mm_cvtsi128_si32(_mm_packs_epi32(a, a));
        __builtin_memcpy(out, &two, sizeof two);
    }
};

}  // namespace

#endif
