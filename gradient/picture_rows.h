// The loops over one row of a kept picture's sums: resolving them into
// pixels, with or without one source's kept term added on the way, and
// adding that term into them; and the same sums kept compact.
#ifndef GRADIENT_PICTURE_ROWS_H
#define GRADIENT_PICTURE_ROWS_H

#include "core.h"

#include <cstddef>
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

// The same with the term read backwards from last: pixel k gets the k-th
// before it.
void resolve_sums_with_term_reversed(const int32_t* sums, const int32_t* last, int32_t count, uint32_t* pixels);
void add_term_reversed(int32_t* sums, const int32_t* last, int32_t count, int32_t sign);

// A point source's kept layers, a row of offsets at a time: the law's
// falloffs at |dy| = b and |dx| = from .. from + count - 1; and the
// contributions of count falloffs where the source counts, full (three
// int32 an offset, red, green, blue) or compact (into planes blue, green
// and red; false, with them unfinished, where one lies beyond
// compact_most).
void row_falloffs(const GradientSource* source, int32_t b, int32_t from, int32_t count, float* falloff);
void full_terms_of(const GradientSource* source, const float* falloff, int32_t count, int32_t* terms);
bool compact_terms_of(const GradientSource* source, const float* falloff, int32_t count, int16_t* const planes[3]);

// Compact sums and terms: three int16 a pixel, its blue, green and red each
// in a row of their own, so that saturating adds, packs to bytes and
// interleaves give the pixels themselves.
//
// Why they give the pixel of the full sums: a sum S is kept as S16, S
// clamped to -32767 .. 32767, and a term T only where |T| <= compact_most
// (2^15 - 256), as itself; and only while no sum lies within compact_most
// of the 32-bit ends, so that S + T never wraps. The pixel's channel is
// clamp(S + T) to 0-255; the compact one is the same clamp of S16 + T
// saturated to 16 bits, which keeps the side of 0 and of 255 that it lies
// on, so of S16 + T itself.
//   - |S| <= 32767: S16 is S, and the sums are the same.
//   - S > 32767: S + T >= 32768 - compact_most = 256, and S16 + T >= 32767
//     - compact_most = 255: 255 both ways.
//   - S < -32767: S + T <= -32768 + compact_most < 0, and S16 + T <= -32767
//     + compact_most < 0: 0 both ways.
// A pixel near the ends is kept with -32768 as its blue, which no other
// sum is kept as.
constexpr int32_t compact_most = 32512;

// A row of compact sums or terms, from one pixel or offset on.
struct CompactRow {
    const int16_t* blue;
    const int16_t* green;
    const int16_t* red;
};
inline CompactRow shifted(const CompactRow& row, ptrdiff_t by) {
    return CompactRow{row.blue + by, row.green + by, row.red + by};
}

// Writes count pixels' compact sums from their full ones (three int32 a
// pixel: red, green, blue), and gives how many more of them lie near the
// 32-bit ends than before, which cannot stand for their sums.
int64_t compact_sums(const int32_t* sums, int32_t count, int16_t* blue, int16_t* green, int16_t* red);

// count pixels from compact sums, with a compact term (null for none)
// added on the way.
void resolve_compact(const CompactRow& sums, const CompactRow* term, int32_t count, uint32_t* pixels);

// The same with a term read backwards: pixel k's the k-th before last's.
void resolve_compact_reversed(const CompactRow& sums, const CompactRow& last, int32_t count, uint32_t* pixels);

// Adds (sign 1) or takes away (sign -1) a compact term to full sums (three
// int32 a pixel), wrapping; forwards, or backwards from last.
void add_compact_term(int32_t* sums, const CompactRow& term, int32_t count, int32_t sign);
void add_compact_term_reversed(int32_t* sums, const CompactRow& last, int32_t count, int32_t sign);

}  // namespace gradient

#endif
