// A point source's contributions over its reach, kept for reuse: at any
// place (translation), from an eighth of the offsets (mirrors), and in
// layers that a change of the source recomputes only from the first one it
// touches (distance, falloff, intensity, colour).
#ifndef GRADIENT_POINT_TILE_H
#define GRADIENT_POINT_TILE_H

#include "core.h"
#include "picture_rows.h"

#include <cstddef>
#include <cstdint>

namespace gradient {

// What the kept picture may keep for reuse besides its sums and sources.
constexpr uint64_t most_kept_bytes = uint64_t{32} << 20;
static_assert(most_kept_bytes == uint64_t{32} << 20, "core.h states what a kept picture keeps for reuse: 32 MiB");

// The layers over a quarter of the offsets, (a, b) with 0 <= a, b <= room
// at entry b (room + 1) + a, and the full contributions over half of them,
// whole rows, so that a row of pixels reads them forwards (the compact ones
// over the quarter, read backwards left of the source). Each layer holds the
// values for the source fields named beside it, up to its extent (the
// largest a and b it holds, -1 for none).
struct PointTile {
    int32_t room;  // the largest offset the arrays have room for; -1: none
    float* distance;  // the law's distance; depends on nothing else
    int32_t distance_extent;
    float* falloff;  // for scale and exponent
    int32_t falloff_extent;
    float scale;
    float exponent;
    double* intensity;  // the signed intensity where the source counts
    // The source counts at (a, b) for a below span[b] and nowhere beyond
    // on that row, where its distance is greater.
    int32_t* span;
    int32_t intensity_extent;  // the radius it was made for
    double most_intensity;     // the largest magnitude among them; inf for a NaN
    int32_t mode;
    // Three int32 (red, green, blue) an offset: rows b = 0 to room, each
    // of the offsets -room to room; made from the intensity with red, green
    // and blue, up to reach, when asked for (channels_made).
    int32_t* channels;
    int32_t reach;
    int32_t red;
    int32_t green;
    int32_t blue;
    bool channels_made;
    // The same contributions compact (picture_rows.h) over the quarter:
    // rows b = 0 to room of blue, green and red, room + 1 offsets each,
    // held only within each row's span: made when asked for, and standing
    // for the channels only where every one of them lies within
    // compact_most (compact_fits).
    int16_t* compact;
    bool compact_made;
    bool compact_fits;
};

constexpr PointTile no_tile{-1, nullptr, -1, nullptr, -1,    0.0f,  0.0f,    nullptr, nullptr, -1, 0.0,
                            0,  nullptr, -1, 0,       0,     0,     false, nullptr, false,   false};

// Whether source's contributions can be kept: a point source that counts
// somewhere, of a radius whose tile fits in most_kept_bytes (far below
// 2^24, where offsets convert to floats exactly).
bool tile_fits(const GradientSource* source);

// Makes room for the tile of a radius (tile_fits). false, with the tile as
// it was, when the memory cannot be had.
bool reserve_tile(PointTile* tile, int32_t radius);

// Brings the layers to source's shape (tile_fits, room reserved), each one
// from the first that differs; a layer that holds a smaller extent is
// extended. With compact, the compact contributions are made, and the
// channels only where those do not fit; without, the channels.
void shape_tile(PointTile* tile, const GradientSource* source, bool compact);

// Makes the channels of the tile's shape if they are not made.
void make_channels(PointTile* tile);

// Where the contributions at offset (0, b) begin, in int32 from channels;
// those at (a, b) follow at 3 a from there, for -room <= a <= room.
inline ptrdiff_t tile_row_start(int32_t room, int32_t b) {
    return 3 * (static_cast<ptrdiff_t>(b) * (2 * static_cast<ptrdiff_t>(room) + 1) + room);
}
inline const int32_t* tile_row(const PointTile& tile, int32_t b) {
    return tile.channels + tile_row_start(tile.room, b);
}
// The compact contributions from offset (0, b) on, for a from 0 to the
// row's span less one.
inline CompactRow compact_row(const PointTile& tile, int32_t b) {
    const ptrdiff_t offsets = static_cast<ptrdiff_t>(tile.room) + 1;
    const int16_t* blue = tile.compact + 3 * static_cast<ptrdiff_t>(b) * offsets;
    return CompactRow{blue, blue + offsets, blue + 2 * offsets};
}

void release_tile(PointTile* tile);

}  // namespace gradient

#endif
