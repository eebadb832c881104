// One fuzz input checked against the engine: the input bytes become a picture
// size, up to 64 x 64 or a few rows of 256 to 316 columns (wider than one of
// the kernel's chunks), and up to 24 sources with any field values (every
// int32_t and float bit pattern, unlisted kinds and modes), more point
// sources than the kernel takes at once among them; the picture is rendered
// by the pixel renderer (and by render_gradient where the engine is built
// with Allegro) and through channel sums, compared pixel for pixel with the
// oracle, and the list cleared.
#ifndef TESTS_RENDER_CHECK_H
#define TESTS_RENDER_CHECK_H

#include <cstddef>
#include <cstdint>

// Input layout: the size in the first two bytes, then up to 24 sources of
// 40 bytes each: the ten 4-byte fields of source_list_add, in its order,
// little-endian. The size is width % 65 and height % 65, except that a first
// byte from 195 on gives a width of 256 + (byte % 65) and a height of
// (second byte) % 5.
constexpr size_t render_input_max_size = 2 + 24 * 40;

// Null when the engine passes; otherwise what went wrong.
const char* check_render_input(const uint8_t* data, size_t size);

#endif
