// One fuzz input checked against the engine: the input bytes become a picture
// size up to 64 x 64 and up to 8 sources with any field values (every int32_t
// and float bit pattern, unlisted kinds and modes); the picture is rendered by
// the pixel renderer (and by render_gradient where the engine is built with
// Allegro), compared pixel for pixel with the oracle, and the list cleared.
#ifndef TESTS_RENDER_CHECK_H
#define TESTS_RENDER_CHECK_H

#include <cstddef>
#include <cstdint>

// Input layout: width % 65 and height % 65 in the first two bytes, then up to
// 8 sources of 40 bytes each: the ten 4-byte fields of source_list_add, in its
// order, little-endian.
constexpr size_t render_input_max_size = 2 + 8 * 40;

// Null when the engine passes; otherwise what went wrong.
const char* check_render_input(const uint8_t* data, size_t size);

#endif
