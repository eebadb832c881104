// One fuzz input run as a kept picture's change sequence: the input bytes
// become a region (up to 48 x 32, at the origin, off it or at the 32-bit
// ends), the records it starts from and up to 48 changes of every kind
// (records with any field values, removals, moves, recolours, reaches,
// falloffs, kinds and modes, a record set to itself); after each change only
// the box it names is resolved onto a screen, which must then be the pixel
// renderer's picture of the current records.
#ifndef TESTS_PICTURE_CHECK_H
#define TESTS_PICTURE_CHECK_H

#include <cstddef>
#include <cstdint>

// Input layout: width (1 + byte % 48), height (1 + byte % 32), where (byte %
// 4: the origin, off it by the byte's other bits, the last column and first
// row, the first column and last row), the number of records to start from
// (byte % 9) and each record's ten 4-byte fields in GradientSource's order,
// little-endian, x and y relative to the region's top-left pixel. Then the
// changes: an opcode byte and an index byte, then 40 bytes of a record for
// opcode % 8 == 0 (added, or set where the index is below the count), 8
// bytes of what the change takes for the others.
constexpr size_t picture_input_max_size = 4 + 8 * 40 + 48 * 42;

// Null when the engine passes; otherwise what went wrong.
const char* check_picture_input(const uint8_t* data, size_t size);

#endif
