// The loops over one row of a kept picture's sums: resolving them into
// pixels, with or without one source's kept term added on the way, and
// adding that term into them.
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

}  // namespace gradient

#endif
