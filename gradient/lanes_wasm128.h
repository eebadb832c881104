// Two lanes of doubles in WebAssembly's 128-bit vectors: the lane type of
// the pixel kernel (see point_kernel.h) for the wasm128 path of the engine
// compiled to WebAssembly. Every operation is IEEE 754's, rounding to
// nearest, as SSE2's are; WebAssembly has no flush-to-zero and no other
// rounding mode, and no instruction here is fused.
#ifndef GRADIENT_LANES_WASM128_H
#define GRADIENT_LANES_WASM128_H

#include <wasm_simd128.h>

#include <stdint.h>

namespace {

struct Wasm128Lanes {
    static constexpr int count = 2;
    using Doubles = v128_t;
    using Mask = v128_t;
    using Ints = v128_t;  // the lanes' int32 values in its low 64 bits

    static Doubles broadcast(double value) { return wasm_f64x2_splat(value); }
    static Doubles add(Doubles a, Doubles b) { return wasm_f64x2_add(a, b); }
    static Doubles sub(Doubles a, Doubles b) { return wasm_f64x2_sub(a, b); }
    static Doubles mul(Doubles a, Doubles b) { return wasm_f64x2_mul(a, b); }
    static Doubles div(Doubles a, Doubles b) { return wasm_f64x2_div(a, b); }
    static Doubles sqrt(Doubles a) { return wasm_f64x2_sqrt(a); }
    static Doubles magnitude(Doubles a) { return wasm_f64x2_abs(a); }
    static Doubles rounded_to_single(Doubles a) {
        return wasm_f64x2_promote_low_f32x4(wasm_f32x4_demote_f64x2_zero(a));
    }
    // Ordered comparisons: NaN fails each, as with SSE2.
    static Mask greater_equal(Doubles a, Doubles b) { return wasm_f64x2_ge(a, b); }
    static Mask less_equal(Doubles a, Doubles b) { return wasm_f64x2_le(a, b); }
    static Mask less(Doubles a, Doubles b) { return wasm_f64x2_lt(a, b); }
    static Mask both(Mask a, Mask b) { return wasm_v128_and(a, b); }
    static Doubles only(Doubles a, Mask m) { return wasm_v128_and(a, m); }
    static unsigned bits(Mask m) { return static_cast<unsigned>(wasm_i64x2_bitmask(m)); }
    static void store(double* out, Doubles a) { wasm_v128_store(out, a); }
    static Doubles load(const double* in) { return wasm_v128_load(in); }
    // The lanes in the opposite order.
    static Doubles reversed(Doubles a) { return wasm_i64x2_shuffle(a, a, 1, 0); }

    // For the vector pow (vector_pow.h): equality, a choice by mask, and the
    // lanes' bits as 64-bit integers, combined and shifted.
    static Mask equal(Doubles a, Doubles b) { return wasm_f64x2_eq(a, b); }
    static Doubles chosen(Mask m, Doubles a, Doubles b) { return wasm_v128_bitselect(a, b, m); }
    static Doubles bits_and(Doubles a, Doubles b) { return wasm_v128_and(a, b); }
    static Doubles bits_or(Doubles a, Doubles b) { return wasm_v128_or(a, b); }
    static Doubles bits_left_52(Doubles a) { return wasm_i64x2_shl(a, 52); }
    static Doubles bits_right_52(Doubles a) { return wasm_u64x2_shr(a, 52); }

    static Ints broadcast_ints(int32_t value) { return wasm_i32x4_splat(value); }
    static Ints lane_numbers() { return wasm_i32x4_make(0, 1, 2, 3); }
    static Ints sub_ints(Ints a, Ints b) { return wasm_i32x4_sub(a, b); }
    // Each lane's int32 converted to single precision, then to double.
    static Doubles single_of(Ints a) { return wasm_f64x2_promote_low_f32x4(wasm_f32x4_convert_i32x4(a)); }

    // WebAssembly's truncation saturates where SSE2's gives 0x80000000. The
    // kernel truncates only products of magnitude at most 2^31, where the two
    // differ at +2^31 alone (2^31 - 1 against 0x80000000, the scalar rule's
    // low 32 bits): those lanes, found by the comparison, are moved on by one,
    // which wraps 2^31 - 1 to 0x80000000.
    static Ints truncated(Doubles a) {
        const v128_t at_limit = wasm_f64x2_ge(a, wasm_f64x2_splat(2147483648.0));
        return wasm_i32x4_sub(wasm_i32x4_trunc_sat_f64x2_zero(a), wasm_i32x4_shuffle(at_limit, at_limit, 0, 2, 0, 2));
    }
    static Ints load_ints(const int32_t* in) { return wasm_v128_load64_zero(in); }
    static void store_ints(int32_t* out, Ints a) { wasm_v128_store64_lane(out, a, 0); }
    static Ints add_ints(Ints a, Ints b) { return wasm_i32x4_add(a, b); }
};

}  // namespace

#endif
