// A point source's kept contributions, layer by layer, from the law's own
// steps.
//
// Why one tile serves every place, and a quarter of it every offset: the
// law takes a point source's distance from the 32-bit offsets dx and dy
// alone, each converted to float, squared, summed and rooted; every later
// step reads the distance and the source's other fields, never its place.
// Within the reach of a radius below 2^24 (source_reach.cpp) the offsets
// convert to floats exactly, so the term at (dx, dy) is the term at
// (|dx|, |dy|): negating a float is exact and squares it alike.
//
// Why the region's offsets are enough, and why they are few: a tile is
// read only over the source's reach box in its region, where every offset
// has a magnitude of at most the radius and none wraps (the box is one
// interval of each axis, since the region is narrower than 2^32 less twice
// the reach), so a box column c has the offset |c - column| and a box row
// r the offset |r - row| (TileView). Those of one axis form one interval:
// from 0 to the farther end where the source's column is among them, else
// from the nearer end to the farther; at most as many as the region's
// columns, or rows, and the radius plus one. The room holds that many and
// an eighth more columns, so that a source beyond an edge moves a little
// before its columns are made again from another first one, and rows as a
// ring, so that a row the region stops showing leaves its room to one it
// starts to: a drag makes only the rows and columns it brings into view.
//
// A layer holds what depends on fewer fields than the next: the falloff on
// scale and exponent, the contributions on the radius, mode and colour as
// well; a change recomputes from the first layer whose fields it touches,
// and each over what the region shows now, no more.
#include "point_tile.h"

#include "law.h"
#include "picture_rows.h"
#include "source_reach.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {

// The bounds that core.h states: a falloff and three full contributions an
// offset (the compact ones take half of the latter's room), and a row's
// record.
static_assert(sizeof(float) + 3 * sizeof(int32_t) == gradient::tile_bytes_per_offset, "core.h's bytes an offset");
static_assert(sizeof(gradient::TileRow) == 32, "core.h's bytes a row");
static_assert(gradient::tile_room_columns(800) == 800 + 800 / 8 + 8, "core.h's columns of the room");

bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The first |dx| on row |dy| = b at which source no longer counts: on a
// row the distance never falls as |dx| grows (law.h: the distance's
// bounds), so the offsets where it counts are the first ones; none beyond
// the radius.
int32_t row_span(const GradientSource* source, int32_t b) {
    GradientSource origin = *source;
    origin.x = 0;
    origin.y = 0;
    auto counts = [&](int32_t a) { return gradient::counts_at(source, gradient::source_distance(-a, -b, &origin)); };
    if (!counts(0)) {
        return 0;
    }
    int32_t low = 0;  // counts
    int32_t high = source->radius + 1;  // does not
    while (high - low > 1) {
        const int32_t middle = low + (high - low) / 2;
        (counts(middle) ? low : high) = middle;
    }
    return high;
}

// Of one axis: the offsets of the positions first .. first + count - 1
// from centre, as an interval.
void axis_offsets(int64_t centre, int64_t first, int64_t count, int32_t* from, int32_t* to) {
    const int64_t last = first + count - 1;
    if (centre < first) {
        *from = static_cast<int32_t>(first - centre);
        *to = static_cast<int32_t>(last - centre);
    } else if (centre > last) {
        *from = static_cast<int32_t>(centre - last);
        *to = static_cast<int32_t>(centre - first);
    } else {
        *from = 0;
        *to = static_cast<int32_t>(std::max(centre - first, last - centre));
    }
}

// The room of an axis for a radius: a quarter more, so that a reach that
// grows step by step seldom moves the layers, within the most the region
// needs; a room that would take more than half of that takes it all, so
// that the room is made once for a region's large sources.
int32_t room_for(int32_t radius, int64_t most) {
    const int64_t wanted = int64_t{radius} + radius / 4 + 9;
    return static_cast<int32_t>(2 * wanted > most ? most : wanted);
}

}  // namespace

namespace gradient {

bool tile_fits(const GradientSource* source) {
    return source->kind == SOURCE_POINT && contributes(source) && source->radius > 0 &&
           source->radius < (int32_t{1} << 24);
}

TileView tile_view(const GradientSource* source, int32_t width, int32_t height, int32_t left, int32_t top) {
    TileView view{};
    view.reach = reach_box(source, width, height, left, top);
    // The box's first column and row have the offsets as their own
    // (wrapping_difference, within the reach), so the centre is theirs less
    // the offset.
    view.column = view.reach.left - int64_t{wrapping_difference(left + view.reach.left, source->x)};
    view.row = view.reach.top - int64_t{wrapping_difference(top + view.reach.top, source->y)};
    axis_offsets(view.column, view.reach.left, view.reach.width, &view.columns_from, &view.columns_to);
    axis_offsets(view.row, view.reach.top, view.reach.height, &view.rows_from, &view.rows_to);
    return view;
}

bool reserve_tile(PointTile* tile, const GradientSource* source, int32_t width, int32_t height) {
    const int32_t columns = room_for(source->radius, tile_room_columns(width));
    const int32_t rows = room_for(source->radius, height);
    if (columns <= tile->room_columns && rows <= tile->room_rows) {
        return true;
    }
    // Grown to the larger of the two in each axis.
    const int32_t room_columns = std::max(columns, tile->room_columns);
    const int32_t room_rows = std::max(rows, tile->room_rows);
    const uint64_t offsets = static_cast<uint64_t>(room_columns) * static_cast<uint64_t>(room_rows);
    if (offsets > static_cast<uint64_t>(PTRDIFF_MAX) / (3 * sizeof(int32_t))) {
        return false;
    }
    PointTile grown = no_tile;
    grown.room_columns = room_columns;
    grown.room_rows = room_rows;
    grown.falloff = static_cast<float*>(kept_block(static_cast<size_t>(offsets) * sizeof(float)));
    grown.terms = kept_block(static_cast<size_t>(offsets) * 3 * sizeof(int32_t));
    grown.rows = static_cast<TileRow*>(std::malloc(static_cast<size_t>(room_rows) * sizeof(TileRow)));
    if (grown.falloff == nullptr || grown.terms == nullptr || grown.rows == nullptr) {
        release_tile(&grown);
        return false;
    }
    for (int32_t s = 0; s < room_rows; ++s) {
        grown.rows[s] = TileRow{-1, 0, 0, 0, 0, 0, 0, 0};
    }
    // Every page written once now, while nothing waits for it, so that no
    // step of a drag that brings rows into view meets a page never written.
    std::memset(grown.falloff, 0, static_cast<size_t>(offsets) * sizeof(float));
    std::memset(grown.terms, 0, static_cast<size_t>(offsets) * 3 * sizeof(int32_t));
    release_tile(tile);
    *tile = grown;
    return true;
}

void shape_tile(PointTile* tile, const GradientSource* source, const TileView& view, bool compact) {
    // 1. The layers that differ, from the first.
    const bool new_falloff = !same_bits(tile->scale, source->scale) || !same_bits(tile->exponent, source->exponent);
    const bool new_columns = view.columns_from < tile->first_column ||
                             int64_t{view.columns_to} >= int64_t{tile->first_column} + tile->room_columns;
    if (new_falloff || new_columns) {
        ++tile->falloff_generation;
        tile->scale = source->scale;
        tile->exponent = source->exponent;
    }
    if (new_columns) {
        // The columns the region shows, centred in the room, from 0 at
        // the least.
        const int32_t spare = tile->room_columns - (view.columns_to - view.columns_from + 1);
        tile->first_column = std::max(0, view.columns_from - spare / 2);
    }
    if (new_falloff || new_columns || tile->radius != source->radius || tile->mode != source->mode ||
        tile->red != source->red || tile->green != source->green || tile->blue != source->blue ||
        tile->compact_asked != compact) {
        ++tile->terms_generation;
        tile->radius = source->radius;
        tile->mode = source->mode;
        tile->red = source->red;
        tile->green = source->green;
        tile->blue = source->blue;
        tile->compact_asked = compact;
        tile->compact_form = compact;
    }

    // 2. Each row shown, over the columns shown where the source counts
    // (the row's span): its falloffs, then its contributions, each made
    // only where it is not.
    const int32_t first = view.columns_from;
    const int32_t end = view.columns_to + 1;
    for (int32_t b = view.rows_from; b <= view.rows_to; ++b) {
        TileRow& row = tile->rows[b % tile->room_rows];
        if (row.b != b) {
            row = TileRow{b, tile->falloff_generation - 1, 0, 0, tile->terms_generation - 1, 0, 0, 0};
        }
        if (row.terms_made != tile->terms_generation) {
            row.span = row_span(source, b);
        }
        const int32_t counted_end = std::min(end, row.span);
        if (row.terms_made == tile->terms_generation &&
            (counted_end <= first || (row.terms_from <= first && row.terms_to >= counted_end))) {
            continue;
        }
        // The falloff at |dx| = a.
        float* row_falloff = tile->falloff + static_cast<ptrdiff_t>(b % tile->room_rows) * tile->room_columns;
        auto falloff = [&](int32_t a) { return row_falloff + (a - tile->first_column); };
        // Makes falloffs over [from, to) where the row lacks them.
        auto make_falloffs = [&](int32_t from, int32_t to) {
            if (from < to) {
                row_falloffs(source, b, from, to - from, falloff(from));
            }
        };
        if (counted_end > first) {
            if (row.falloff_made != tile->falloff_generation || row.falloff_to < first ||
                row.falloff_from > counted_end) {
                make_falloffs(first, counted_end);
                row.falloff_from = first;
                row.falloff_to = counted_end;
                row.falloff_made = tile->falloff_generation;
            } else {
                make_falloffs(first, row.falloff_from);
                make_falloffs(row.falloff_to, counted_end);
                row.falloff_from = std::min(row.falloff_from, first);
                row.falloff_to = std::max(row.falloff_to, counted_end);
            }
        }
        // The contributions over [from, to), from the falloffs (the source
        // counts there); false where a compact one does not fit.
        auto make_terms = [&](int32_t from, int32_t to) {
            if (from >= to) {
                return true;
            }
            if (tile->compact_form) {
                const CompactRow at = compact_terms(*tile, from, b);
                int16_t* planes[3] = {const_cast<int16_t*>(at.blue), const_cast<int16_t*>(at.green),
                                      const_cast<int16_t*>(at.red)};
                return compact_terms_of(source, falloff(from), to - from, planes);
            }
            full_terms_of(source, falloff(from), to - from, const_cast<int32_t*>(full_terms(*tile, from, b)));
            return true;
        };
        bool fits = true;
        if (counted_end <= first) {
            // The row shows none of them.
        } else if (row.terms_made != tile->terms_generation || row.terms_to < first || row.terms_from > counted_end) {
            fits = make_terms(first, counted_end);
            row.terms_from = first;
            row.terms_to = counted_end;
        } else {
            fits = make_terms(first, row.terms_from) && make_terms(row.terms_to, counted_end);
            row.terms_from = std::min(row.terms_from, first);
            row.terms_to = std::max(row.terms_to, counted_end);
        }
        row.terms_made = tile->terms_generation;
        if (!fits) {
            // Every row shown is made again, full.
            ++tile->terms_generation;
            tile->compact_form = false;
            b = view.rows_from - 1;
        }
    }
}

void* kept_block(size_t bytes) {
    void* block = std::malloc(bytes);
#ifdef __linux__
    // The whole huge pages within the block.
    constexpr uintptr_t huge_page = uintptr_t{2} << 20;
    const auto start = reinterpret_cast<uintptr_t>(block);
    const uintptr_t first = (start + huge_page - 1) / huge_page * huge_page;
    const uintptr_t end = (start + bytes) / huge_page * huge_page;
    if (block != nullptr && first < end) {
        madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
    }
#endif
    return block;
}

void release_tile(PointTile* tile) {
    std::free(tile->falloff);
    std::free(tile->terms);
    std::free(tile->rows);
    *tile = no_tile;
}

}  // namespace gradient
