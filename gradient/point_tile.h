// A point source's contributions kept for reuse over what a region can show
// of them: at any place (translation), from a quarter of the offsets
// (mirrors), only at the offsets the region shows at the source's place,
// and in layers that a change of the source recomputes only from the first
// one it touches (falloff, then contributions).
#ifndef GRADIENT_POINT_TILE_H
#define GRADIENT_POINT_TILE_H

#include "core.h"
#include "picture_rows.h"

#include <cstddef>
#include <cstdint>

namespace gradient {

// The most a tile may take, in bytes an offset of its room and in offsets
// beyond the region's own width and height (core.h states the bound).
constexpr uint64_t tile_bytes_per_offset = 16;
constexpr int64_t tile_room_columns(int64_t width) { return width + width / 8 + 8; }

// The offsets a region shows of a source at one place: |dx| from
// columns_from to columns_to and |dy| from rows_from to rows_to (inclusive),
// with the region's column and row at offsets 0 (column, row; they may lie
// outside the region) and the source's reach box in it.
struct TileView {
    GradientBox reach;
    int64_t column;
    int64_t row;
    int32_t columns_from;
    int32_t columns_to;
    int32_t rows_from;
    int32_t rows_to;
};

// What one row of the room holds: the values of |dy| = b (-1: none), its
// falloffs made in the tile's falloff generation over |dx| from
// falloff_from to falloff_to - 1, and its contributions made in the terms
// generation over terms_from to terms_to - 1, where the source counts for
// |dx| below span only.
struct TileRow {
    int32_t b;
    uint32_t falloff_made;
    int32_t falloff_from;
    int32_t falloff_to;
    uint32_t terms_made;
    int32_t terms_from;
    int32_t terms_to;
    int32_t span;
};

// The room: room_rows rows, |dy| = b in row b % room_rows (a ring: the rows
// a region shows at any place are fewer than the room's), each of
// room_columns offsets |dx| from first_column on. The falloffs are floats,
// the contributions either compact (compact_form: a row's blue, green and
// red planes of room_columns int16 each) or full (three int32 an offset,
// red, green and blue), in one block of room for the full ones.
struct PointTile {
    int32_t room_columns;  // 0: no room
    int32_t room_rows;
    int32_t first_column;
    float* falloff;
    void* terms;
    TileRow* rows;
    // What the falloffs and the contributions are made for; a change bumps
    // the generation of each layer it touches.
    uint32_t falloff_generation;
    uint32_t terms_generation;
    float scale;
    float exponent;
    int32_t radius;
    int32_t mode;
    int32_t red;
    int32_t green;
    int32_t blue;
    bool compact_asked;
    bool compact_form;  // asked, and every one made so far fits
};

constexpr PointTile no_tile{0, 0, 0, nullptr, nullptr, nullptr, 1, 1, 0.0f, 0.0f, 0, 0, 0, 0, 0, false, false};

// Whether source's contributions can be kept: a point source that counts
// somewhere, of a radius below 2^24, where offsets convert to floats
// exactly.
bool tile_fits(const GradientSource* source);

// The view of a region of width x height from (left, top) of source at its
// place, for a source that tile_fits and reaches the region.
TileView tile_view(const GradientSource* source, int32_t width, int32_t height, int32_t left, int32_t top);

// Makes room for source's tile over a region of width x height (within
// tile_bytes_per_offset a room offset, room_columns at most
// tile_room_columns(width), room_rows at most height). false, with the tile
// as it was, when the memory cannot be had.
bool reserve_tile(PointTile* tile, const GradientSource* source, int32_t width, int32_t height);

// Brings the layers to source's shape over what view shows (tile_fits, room
// reserved), each one from the first that differs: compact where compact
// is asked for and every contribution fits, else full; the contributions of
// row b for |dx| below its span (tile_span), where the source counts.
void shape_tile(PointTile* tile, const GradientSource* source, const TileView& view, bool compact);

// The contributions of row b from offset |dx| = a on (shaped over it).
inline ptrdiff_t tile_entry(const PointTile& tile, int32_t a, int32_t b) {
    return static_cast<ptrdiff_t>(b % tile.room_rows) * 3 * tile.room_columns + (a - tile.first_column);
}
// The first |dx| at which the source no longer counts on row b (shaped).
inline int32_t tile_span(const PointTile& tile, int32_t b) { return tile.rows[b % tile.room_rows].span; }
inline const int32_t* full_terms(const PointTile& tile, int32_t a, int32_t b) {
    const ptrdiff_t row = static_cast<ptrdiff_t>(b % tile.room_rows) * 3 * tile.room_columns;
    return static_cast<const int32_t*>(tile.terms) + row + 3 * static_cast<ptrdiff_t>(a - tile.first_column);
}
inline CompactRow compact_terms(const PointTile& tile, int32_t a, int32_t b) {
    const int16_t* blue = static_cast<const int16_t*>(tile.terms) + tile_entry(tile, a, b);
    return CompactRow{blue, blue + tile.room_columns, blue + 2 * static_cast<ptrdiff_t>(tile.room_columns)};
}

void release_tile(PointTile* tile);

// malloc's block of bytes for what a kept picture keeps: where the system
// maps memory in huge pages on request (Linux), asked for them, so that its
// first writes fault in 2 MiB at a time instead of 4 KiB, each fault
// costing microseconds, a lot beside the values written there. Freed with
// free.
void* kept_block(size_t bytes);

}  // namespace gradient

#endif
