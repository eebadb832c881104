// The law for one source at one distance, in scalar steps: the engine's own
// distance and falloff, and the rule that turns a product into a channel
// contribution. Every renderer takes its values from here or proves that its
// shortcut gives the same.
#ifndef GRADIENT_LAW_H
#define GRADIENT_LAW_H

#include "core.h"

#include <cstdint>

namespace gradient {

// The distance of pixel (px, py) from source, by its kind, in single
// precision.
//
// The distance's bounds, on which every shortcut over a point source rests
// (its reach, the rows and chunks passed over, the tiles' spans): with dx
// and dy the offsets as floats, d >= |dx| and d >= |dy|, and with dy fixed
// d never falls as |dx| grows. For dx and dy have 24 significant bits, so
// their squares (at most 48) are exact in double; the rounded sum of two
// squares is at least each of them and grows with either, rounding being
// monotonic; sqrt is correctly rounded, hence monotonic, and sqrt(dx^2) is
// |dx| exactly; rounding to single is monotonic, and |dx| is a float.
float source_distance(int32_t px, int32_t py, const GradientSource* source);

// scale * distance^exponent, in double precision, rounded to single.
float source_falloff(float distance, float scale, float exponent);

// How a source raises its distance: the powers known exactly, and pow.
enum PowerRule { POWER_ONE, POWER_TWO, POWER_ZERO, POWER_LIBRARY };
PowerRule power_rule(float exponent);

// Whether the source can contribute anywhere: a mode other than adding and
// subtracting changes nothing, and a radius of 0 never counts.
bool contributes(const GradientSource* source);

// The truncated product as a channel contribution: products that are not
// finite give 0; those beyond 32 bits keep the low 32 bits of their 64-bit
// truncation, and those beyond 64 bits give 0.
int32_t contribution(double product);

// a + b and a - b as 32-bit two's complement, without signed overflow.
// Defined here, with internal linkage, for the loops over pixels (the
// vector kernels' among them, where a function with external linkage
// compiled for a wide instruction set could stand in for the baseline's).
namespace {
inline int32_t wrapping_sum(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t wrapping_difference(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
}  // namespace

// Whether source counts at distance: it contributes and its radius is at
// least the distance (exactly: both in double).
bool counts_at(const GradientSource* source, float distance);

// 1 - falloff / radius in double, negated for a subtracting source: the
// factor of each channel value where the source counts.
double signed_intensity(const GradientSource* source, float falloff);

// What source gives at distance where it counts: the truncated products of
// its intensity and each channel value.
void contributions_at(const GradientSource* source, double intensity, int32_t channels[3]);

// The same over a row of offsets, for kept contributions: the contributions
// of count intensities, three int32 each.
void contributions_of(const GradientSource* source, const double* intensity, int32_t count, int32_t* channels);

// Adds (wrapping at 32 bits) what source gives at distance to sums, when it
// counts there.
void add_source_at(const GradientSource* source, float distance, int32_t sums[3]);

}  // namespace gradient

#endif
