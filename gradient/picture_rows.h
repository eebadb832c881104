// The loops over one row of a kept picture's sums: resolving them into
// pixels, with or without one source's kept term added on the way, and
// adding that term into them; and the same sums kept compact.
#ifndef GRADIENT_PICTURE_ROWS_H
#define GRADIENT_PICTURE_ROWS_H

#include <cstdint>

namespace gradient {

// count pixels from sums, three int32 a pixel (red, green, blue), each
// channel clamped to 0-255 and packed as ARGB8888.
void resolve_sums(const int32_t* sums, int32_t count, uint32_t* pixels);

// The same with term, three int32 a pixel too, added to the sums (wrapping)
// on the way.
void resolve_sums_with_term(const int32_t* sums, const int32_t* term, int32_t count, uint32_t* pixels);

// Adds (sign 1) or takes away (sign -1) term to sums, wrapping; both three
// int32 a pixel.
void add_term(int32_t* sums, const int32_t* term, int32_t count, int32_t sign);

// Compact sums and terms: four int16 a pixel in the order of a pixel's
// bytes (blue, green, red, then 255 for sums and 0 for a term), so that a
// saturating add and a saturating pack to bytes give the pixel itself.
//
// Why they give the pixel of the full sums: a sum S is kept as S16, S
// clamped to -32768 .. 32767, and a term T only where |T| <= compact_most
// (2^15 - 256), as itself; and only while no sum lies within compact_most
// of the 32-bit ends, so that S + T never wraps. The pixel's channel is
// clamp(S + T) to 0-255; the compact one is the same clamp of S16 + T
// saturated to 16 bits, which keeps the side of 0 and of 255 that it lies
// on, so of S16 + T itself.
//   - |S| <= 32767: S16 is S, and the sums are the same.
//   - S > 32767: S + T >= 32768 - compact_most = 256, and S16 + T >= 32767
//     - compact_most = 255: 255 both ways.
//   - S < -32768: S + T < 0 and S16 + T <= -32768 + compact_most < 0: 0
//     both ways.
constexpr int32_t compact_most = 32512;

// Writes count pixels' compact sums from their full ones, and gives how many
// more of them lie near the 32-bit ends than before; such a pixel is kept
// with 0 in place of 255, and cannot stand for its sums.
int64_t compact_sums(const int32_t* sums, int32_t count, int16_t* compact);

// count pixels from compact sums, with a compact term (null for none)
// added on the way.
void resolve_compact(const int16_t* sums, const int16_t* term, int32_t count, uint32_t* pixels);

// The same with the term read backwards: pixel k's at 4 k int16 before
// last's.
void resolve_compact_reversed(const int16_t* sums, const int16_t* last, int32_t count, uint32_t* pixels);

}  // namespace gradient

#endif
