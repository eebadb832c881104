// The law's falloff float(scale * pow(d, exponent)) (source_falloff, with
// the product in double) for a vector of distances at once, equal lane for
// lane to the one the platform's scalar pow gives: a vector approximation of
// pow where it settles the rounded result, the law's own scalar falloff (by
// the platform's pow) in the lanes where it does not. L is a lane type (see point_kernel.h); include this
// header after L's, in the file compiled for L's instruction set.
//
// Why a settled lane is the platform's. Let u = 2^-53 and F(x) = the single
// of the double product scale * x. Rounding to nearest is monotonic, so F is
// monotonic in x for every scale (non-decreasing for scale >= +0,
// non-increasing for scale <= -0; NaN never compares equal). Everything the
// law does after the falloff (the range test is before it; the intensity,
// products and truncations after) depends on F's value alone, so equal
// falloffs give equal pixels and sums.
//
// 1. Where the approximation q is taken (d a normal double, finite exponent,
//    |y| < 300 for the computed y below), |q / d^e - 1| < 0.75 * 2^-40:
//    a. d = 2^k * m exactly, k an integer, m in (c / 2, c], c ~ sqrt(2), so
//       |log2 m| <= 0.5 + 2^-40. a = m - 1 is exact (Sterbenz); b = m + 1 and
//       s = a / b round once each: s = s*(1 + d_s), |d_s| <= 2u + u^2, with
//       s* = (m - 1) / (m + 1), |s*| < 0.1716, z = s^2 < 0.02944.
//    b. ln m = 2 s* (1 + z*/3 + ... + z*^9/19 + R), R < z*^10 / 21 / (1 - z*)
//       < 0.2u. The sum P by Estrin's scheme (pairs, then pairs of pairs
//       with z^2, z^4 and z^8): each term passes through at most ten
//       roundings and the powers of z carry at most 7u, so P is within 20u
//       times the sum of its terms' magnitudes (< 1.011), relatively within
//       20.2u as P >= 1; z's error (5u) moves it less than 0.06u. ln m =
//       fl(2s * P) is within 2.3u (s) + 20.3u (P) + 0.2u (R) + u (product)
//       = 23.8u relatively.
//    c. log2 m = fl(ln m * fl(1 / ln 2)): 25.8u. h = fl(k + log2 m): exact
//       for k = 0; for |k| >= 1, |h| >= 0.5 >= |log2 m| so the error stays
//       25.8u of h, plus u for the sum: 26.8u. y = fl(e * h): 27.8u of |y|.
//    d. |y| < 300 (the test on the computed y, with room for its error), so
//       |y - e log2 d| < 8341u < 1.02 * 2^-40, and 2^(that error) is within
//       0.71 * 2^-40 of 1.
//    e. n = y rounded to an integer (adding and taking away 1.5 * 2^52, exact
//       for |y| < 2^51) and f = y - n, exact (a multiple of y's unit, at most
//       0.5), g = fl(f * fl(ln 2)) within 0.6u of f ln 2, |g| < 0.3466. e^g
//       by its Taylor sum to g^12/12!: R < 0.3466^13/13!/(1 - 0.3466/14) /
//       e^-0.3466 < 2.3u; by Estrin's scheme as in b, within 20u of the sum
//       of its terms' magnitudes (< e^0.3466 < 1.42), so within 40.2u of
//       e^g >= e^-0.3466. 2^n is exact (|n| <= 300): q is within 44u of 2^y.
//    Together: |q / d^e - 1| < 0.71 * 2^-40 + 44u < 0.75 * 2^-40.
// 2. The platform's pow p is taken to be within 2^-40 of d^e (2^12 units in
//    the last place; glibc's and the WebAssembly libc's are within one unit,
//    and the tests compare with the platform's own on every path).
// 3. Then q (1 - 2^-38) (1 + u) <= p <= q (1 + 2^-38) (1 - u): the lower and
//    upper ends x_low = fl(q (1 - 2^-38)) and x_high = fl(q (1 + 2^-38))
//    enclose p. Where F(x_low) == F(x_high), F(p) is the same value by
//    monotonicity, and the lane is settled; elsewhere (a rounding boundary of
//    F within the window, which has a width of about 2^-37 against a single
//    precision unit of 2^-24 to 2^-23, so about one lane in 10^4, or any lane
//    outside 1's conditions: d = 0, the exponent not finite, results
//    beyond 2^+-300, where no scale brings a single back) the lane takes
//    the platform's pow.
#ifndef GRADIENT_VECTOR_POW_H
#define GRADIENT_VECTOR_POW_H

#include "law.h"

#include <stdint.h>

namespace {

template <class L>
struct VectorPow {
    using Doubles = typename L::Doubles;
    using Mask = typename L::Mask;

    // a + b x.
    static Doubles pair(double a, double b, Doubles x) { return L::add(L::broadcast(a), L::mul(L::broadcast(b), x)); }

    // The falloffs of distances d (as doubles of singles) for scale (one
    // value in every lane) and exponent, as doubles of singles, in the lanes
    // of wanted (bit i for lane i; the others hold any value). *fallen gets
    // the wanted lanes that took the platform's pow.
    static Doubles falloffs(Doubles d, Doubles scale, double exponent, unsigned wanted, unsigned* fallen) {
        const Doubles one = L::broadcast(1.0);
        // 1a: k and m from d's bits; m above c is halved, k moved on.
        const Mask normal =
            L::both(L::greater_equal(d, L::broadcast(0x1p-1022)), L::less_equal(d, L::broadcast(0x1.fffffffffffffp1023)));
        const Doubles biased = L::bits_or(L::bits_right_52(d), L::broadcast(0x1p52));
        Doubles m = L::bits_or(L::bits_and(d, L::broadcast(0x0.fffffffffffffp-1022)), one);
        const Mask above = L::less(L::broadcast(0x1.6a09e667f3bcdp0), m);
        m = L::chosen(above, L::mul(m, L::broadcast(0.5)), m);
        const Doubles k = L::add(L::sub(biased, L::broadcast(0x1p52 + 1023)), L::only(one, above));
        // 1b, 1c: ln m from atanh's series in s, then y = e log2 d.
        const Doubles s = L::div(L::sub(m, one), L::add(m, one));
        const Doubles z = L::mul(s, s);
        const Doubles z2 = L::mul(z, z);
        const Doubles z4 = L::mul(z2, z2);
        const Doubles z8 = L::mul(z4, z4);
        const Doubles p = L::add(
            L::add(L::add(pair(1.0, 1.0 / 3, z), L::mul(pair(1.0 / 5, 1.0 / 7, z), z2)),
                   L::mul(L::add(pair(1.0 / 9, 1.0 / 11, z), L::mul(pair(1.0 / 13, 1.0 / 15, z), z2)), z4)),
            L::mul(pair(1.0 / 17, 1.0 / 19, z), z8));
        const Doubles ln_m = L::mul(L::add(s, s), p);
        const Doubles h = L::add(k, L::mul(ln_m, L::broadcast(0x1.71547652b82fep0)));
        const Doubles y = L::mul(L::broadcast(exponent), h);
        // 1d: NaN and infinities fail the test.
        const Mask ordinary = L::both(normal, L::less(L::magnitude(y), L::broadcast(300.0)));
        // 1e: 2^y = 2^n e^g.
        const Doubles n = L::sub(L::add(y, L::broadcast(0x1.8p52)), L::broadcast(0x1.8p52));
        const Doubles g = L::mul(L::sub(y, n), L::broadcast(0x1.62e42fefa39efp-1));
        const Doubles g2 = L::mul(g, g);
        const Doubles g4 = L::mul(g2, g2);
        const Doubles g8 = L::mul(g4, g4);
        const Doubles t = L::add(
            L::add(L::add(pair(1.0, 1.0, g), L::mul(pair(1.0 / 2, 1.0 / 6, g), g2)),
                   L::mul(L::add(pair(1.0 / 24, 1.0 / 120, g), L::mul(pair(1.0 / 720, 1.0 / 5040, g), g2)), g4)),
            L::mul(L::add(pair(1.0 / 40320, 1.0 / 362880, g),
                          L::mul(L::add(pair(1.0 / 3628800, 1.0 / 39916800, g),
                                        L::mul(L::broadcast(1.0 / 479001600), g2)),
                                 g2)),
                   g8));
        // 2^n from n + 1023 in the low bits of 2^52 + n + 1023.
        const Doubles q = L::mul(t, L::bits_left_52(L::add(n, L::broadcast(0x1p52 + 1023))));
        // 3: the falloffs at the window's ends.
        const Doubles low = L::rounded_to_single(L::mul(scale, L::mul(q, L::broadcast(1.0 - 0x1p-38))));
        const Doubles high = L::rounded_to_single(L::mul(scale, L::mul(q, L::broadcast(1.0 + 0x1p-38))));
        *fallen = wanted & ~L::bits(L::both(ordinary, L::equal(low, high)));
        if (*fallen == 0) {
            return low;
        }
        double values[L::count];
        double distances[L::count];
        double scales[L::count];
        L::store(values, low);
        L::store(distances, d);
        L::store(scales, scale);
        for (int i = 0; i < L::count; ++i) {
            if ((*fallen >> i) & 1u) {
                values[i] = gradient::source_falloff(static_cast<float>(distances[i]), static_cast<float>(scales[i]),
                                                     static_cast<float>(exponent));
            }
        }
        return L::load(values);
    }

    // The falloffs of count distances for one scale and exponent by
    // falloffs, and how many took the platform's pow: for the tests.
    static int64_t law_falloffs(float scale, float exponent, const float* distance, int64_t count,
                                float* falloff) {
        const Doubles scales = L::broadcast(scale);
        int64_t fallbacks = 0;
        for (int64_t i = 0; i < count; i += L::count) {
            double lanes[L::count];
            int taken = 0;
            for (; taken < L::count && i + taken < count; ++taken) {
                lanes[taken] = distance[i + taken];
            }
            for (int j = taken; j < L::count; ++j) {
                lanes[j] = 1.0;
            }
            unsigned fallen = 0;
            L::store(lanes, falloffs(L::load(lanes), scales, exponent, (1u << taken) - 1u, &fallen));
            for (int j = 0; j < taken; ++j) {
                falloff[i + j] = static_cast<float>(lanes[j]);
                fallbacks += (fallen >> j) & 1u;
            }
        }
        return fallbacks;
    }
};

}  // namespace

#endif
