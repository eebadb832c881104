// Four lanes of doubles in pairs of WebAssembly's 128-bit vectors: the lane
// type of the pixel kernel (see point_kernel.h) for the wasm128 path of the
// engine compiled to WebAssembly. Every operation is IEEE 754's, rounding to
// nearest, as SSE2's are; WebAssembly has no flush-to-zero and no other
// rounding mode, and no instruction here is fused. Four lanes rather than
// the two of one vector: what the kernel pays once a vector (its loops' own
// steps, the reads of each source's values, the tests of which lanes count),
// compiled by the engines that run WebAssembly, is then paid once per four
// pixels, and two independent vectors' divisions and roots overlap (a
// render 20-30 % faster under Node than with two lanes). Each lane's steps
// stay the law's, one by one; only bits, reversed, single_of and truncated
// cross between the two vectors, to keep the lanes' order.
#ifndef GRADIENT_LANES_WASM128_H
#define GRADIENT_LANES_WASM128_H

#include <wasm_simd128.h>

#include <stdint.h>

namespace {

struct Wasm128Lanes {
    static constexpr int count = 4;
    // Lanes 0 and 1 in low, 2 and 3 in high.
    struct Doubles {
        v128_t low;
        v128_t high;
    };
    using Mask = Doubles;
    using Ints = v128_t;  // the lanes' int32 values

    template <class Step>
    static Doubles each(Doubles a, Step step) {
        return {step(a.low), step(a.high)};
    }
    template <class Step>
    static Doubles each(Doubles a, Doubles b, Step step) {
        return {step(a.low, b.low), step(a.high, b.high)};
    }

    static Doubles broadcast(double value) { return {wasm_f64x2_splat(value), wasm_f64x2_splat(value)}; }
    static Doubles add(Doubles a, Doubles b) { return each(a, b, wasm_f64x2_add); }
    static Doubles sub(Doubles a, Doubles b) { return each(a, b, wasm_f64x2_sub); }
    static Doubles mul(Doubles a, Doubles b) { return each(a, b, wasm_f64x2_mul); }
    static Doubles div(Doubles a, Doubles b) { return each(a, b, wasm_f64x2_div); }
    static Doubles sqrt(Doubles a) { return each(a, wasm_f64x2_sqrt); }
    static Doubles magnitude(Doubles a) { return each(a, wasm_f64x2_abs); }
    static Doubles rounded_to_single(Doubles a) {
        return each(a, [](v128_t v) { return wasm_f64x2_promote_low_f32x4(wasm_f32x4_demote_f64x2_zero(v)); });
    }
    // Ordered comparisons: NaN fails each, as with SSE2.
    static Mask greater_equal(Doubles a, Doubles b) { return each(a, b, wasm_f64x2_ge); }
    static Mask less_equal(Doubles a, Doubles b) { return each(a, b, wasm_f64x2_le); }
    static Mask less(Doubles a, Doubles b) { return each(a, b, wasm_f64x2_lt); }
    static Mask both(Mask a, Mask b) { return each(a, b, wasm_v128_and); }
    static Doubles only(Doubles a, Mask m) { return each(a, m, wasm_v128_and); }
    static unsigned bits(Mask m) {
        return static_cast<unsigned>(wasm_i64x2_bitmask(m.low)) | static_cast<unsigned>(wasm_i64x2_bitmask(m.high)) << 2;
    }
    static void store(double* out, Doubles a) {
        wasm_v128_store(out, a.low);
        wasm_v128_store(out + 2, a.high);
    }
    static Doubles load(const double* in) { return {wasm_v128_load(in), wasm_v128_load(in + 2)}; }
    // The lanes in the opposite order.
    static Doubles reversed(Doubles a) {
        return {wasm_i64x2_shuffle(a.high, a.high, 1, 0), wasm_i64x2_shuffle(a.low, a.low, 1, 0)};
    }

    // For the vector pow (vector_pow.h): equality, a choice by mask, and the
    // lanes' bits as 64-bit integers, combined and shifted.
    static Mask equal(Doubles a, Doubles b) { return each(a, b, wasm_f64x2_eq); }
    static Doubles chosen(Mask m, Doubles a, Doubles b) {
        return {wasm_v128_bitselect(a.low, b.low, m.low), wasm_v128_bitselect(a.high, b.high, m.high)};
    }
    static Doubles bits_and(Doubles a, Doubles b) { return each(a, b, wasm_v128_and); }
    static Doubles bits_or(Doubles a, Doubles b) { return each(a, b, wasm_v128_or); }
    static Doubles bits_left_52(Doubles a) { return each(a, [](v128_t v) { return wasm_i64x2_shl(v, 52); }); }
    static Doubles bits_right_52(Doubles a) { return each(a, [](v128_t v) { return wasm_u64x2_shr(v, 52); }); }

    static Ints broadcast_ints(int32_t value) { return wasm_i32x4_splat(value); }
    static Ints lane_numbers() { return wasm_i32x4_make(0, 1, 2, 3); }
    static Ints sub_ints(Ints a, Ints b) { return wasm_i32x4_sub(a, b); }
    // Each lane's int32 converted to single precision, then to double.
    static Doubles single_of(Ints a) {
        const v128_t singles = wasm_f32x4_convert_i32x4(a);
        return {wasm_f64x2_promote_low_f32x4(singles),
                wasm_f64x2_promote_low_f32x4(wasm_i32x4_shuffle(singles, singles, 2, 3, 2, 3))};
    }

    // The kernel truncates only products of magnitude at most 2^31, and
    // wants the scalar rule's low 32 bits (0x80000000 at +2^31, where
    // WebAssembly's saturating truncation gives 2^31 - 1). Each lane is
    // truncated as a double (an integer t, |t| <= 2^31, exact), then
    // 1.5 * 2^52 is added: the sum is an integer of [2^52, 2^53), where
    // doubles are 1 apart, so it is exact, and its low 52 bits are 2^51 + t,
    // whose low 32 bits are t modulo 2^32, since 2^32 divides 2^51. Those
    // low halves of the lanes are the int32 values, +2^31 among them.
    static Ints truncated(Doubles a) {
        const v128_t shift = wasm_f64x2_splat(0x1.8p52);
        return wasm_i32x4_shuffle(wasm_f64x2_add(wasm_f64x2_trunc(a.low), shift),
                                  wasm_f64x2_add(wasm_f64x2_trunc(a.high), shift), 0, 2, 4, 6);
    }
    static Ints load_ints(const int32_t* in) { return wasm_v128_load(in); }
    static void store_ints(int32_t* out, Ints a) { wasm_v128_store(out, a); }
    static Ints add_ints(Ints a, Ints b) { return wasm_i32x4_add(a, b); }

    // For the kept picture: floats into and out of the lanes (exact both
    // ways for a double that is a float), and the lanes' int32 values, each
    // within int16, stored as int16.
    static Doubles load_singles(const float* in) {
        return {wasm_f64x2_promote_low_f32x4(wasm_v128_load64_zero(in)),
                wasm_f64x2_promote_low_f32x4(wasm_v128_load64_zero(in + 2))};
    }
    static void store_singles(float* out, Doubles a) {
        wasm_v128_store64_lane(out, wasm_f32x4_demote_f64x2_zero(a.low), 0);
        wasm_v128_store64_lane(out + 2, wasm_f32x4_demote_f64x2_zero(a.high), 0);
    }
    static void store_narrow(int16_t* out, Ints a) { wasm_v128_store64_lane(out, wasm_i16x8_narrow_i32x4(a, a), 0); }

    // Eight int16 lanes, for the kept picture's compact rows
    // (picture_kernel.h).
    static constexpr int word_count = 8;
    using Words = v128_t;
    static Words load_words(const int16_t* at) { return wasm_v128_load(at); }
    static Words saturated_sum(Words a, Words b) { return wasm_i16x8_add_sat(a, b); }
    // The eight from at - 7 to at, at's first.
    static Words reversed_words(const int16_t* at) {
        const v128_t x = wasm_v128_load(at - 7);
        return wasm_i16x8_shuffle(x, x, 7, 6, 5, 4, 3, 2, 1, 0);
    }
    // Eight pixels from their channels' values: each saturated to a byte
    // (0-255), then interleaved as blue, green, red and 0xFF.
    static void store_pixels(Words blue, Words green, Words red, uint32_t* pixels) {
        const v128_t blue_green = wasm_u8x16_narrow_i16x8(blue, green);
        const v128_t red_opaque = wasm_u8x16_narrow_i16x8(red, wasm_i16x8_splat(255));
        wasm_v128_store(pixels, wasm_i8x16_shuffle(blue_green, red_opaque, 0, 8, 16, 24, 1, 9, 17, 25, 2, 10, 18, 26,
                                                   3, 11, 19, 27));
        wasm_v128_store(pixels + 4, wasm_i8x16_shuffle(blue_green, red_opaque, 4, 12, 20, 28, 5, 13, 21, 29, 6, 14,
                                                       22, 30, 7, 15, 23, 31));
    }

    // Four int32 lanes, for the packing of sums (path_packing.h).
    using Quad = v128_t;
    static Quad load_quad(const int32_t* at) { return wasm_v128_load(at); }
    static Quad add_quads(Quad a, Quad b) { return wasm_i32x4_add(a, b); }
    // Four pixels from their twelve interleaved sums (red, green, blue of
    // each in turn), each saturated to a byte, then placed in their words.
    static void store_interleaved_four(Quad first, Quad second, Quad third, uint32_t* pixels) {
        const v128_t bytes = wasm_u8x16_narrow_i16x8(wasm_i16x8_narrow_i32x4(first, second),
                                                     wasm_i16x8_narrow_i32x4(third, third));
        wasm_v128_store(pixels, wasm_i8x16_shuffle(bytes, wasm_i8x16_splat(-1), 2, 1, 0, 16, 5, 4, 3, 16, 8, 7, 6, 16,
                                                   11, 10, 9, 16));
    }
    // Four pixels from their sums, a quad a channel, the same way.
    static void store_planar_four(Quad red, Quad green, Quad blue, uint32_t* pixels) {
        const v128_t bytes =
            wasm_u8x16_narrow_i16x8(wasm_i16x8_narrow_i32x4(red, green), wasm_i16x8_narrow_i32x4(blue, blue));
        wasm_v128_store(pixels, wasm_i8x16_shuffle(bytes, wasm_i8x16_splat(-1), 8, 4, 0, 16, 9, 5, 1, 16, 10, 6, 2, 16,
                                                   11, 7, 3, 16));
    }
};

}  // namespace

#endif
