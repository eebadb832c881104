// The kept picture: the region's channel sums and copies of its sources,
// changed source by source over the boxes that the changes reach. A point
// source that is changed floats: its kept contributions (point_tile.h) stand
// apart from the sums of the others, which the steps of a drag only read,
// and go into the sums when another source is changed. The sums are kept
// compact too (picture_rows.h), and resolved from those, with the floating
// source's compact contributions, wherever the two stand for the full ones.
#include "arguments.h"
#include "core.h"
#include "law.h"
#include "picture_rows.h"
#include "point_tile.h"
#include "source_reach.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

struct GradientPicture {
    int32_t width;
    int32_t height;
    int32_t left;
    int32_t top;
    // Three int32 a pixel, rows 3 * width apart: the sums of every source
    // but the floating one.
    int32_t* sums;
    // The sums compact, or null: rows 3 * width int16 apart, each the
    // blue, green and red of its width pixels; near counts the pixels
    // whose sums they cannot stand for.
    int16_t* compact;
    int64_t near;
    GradientSource* sources;  // oldest first; next is not used
    int32_t count;
    int32_t capacity;
    int32_t floating;  // the source kept apart from the sums, or -1
    // The floating source's contributions; when none floats, those of the
    // last one that did, for reuse.
    gradient::PointTile tile;
};

namespace {

// The most the compact sums may take: 4K and more.
constexpr uint64_t most_compact_bytes = uint64_t{64} << 20;
static_assert(most_compact_bytes == uint64_t{64} << 20 && most_compact_bytes / 6 == 11184810,
              "core.h states the compact copy's bound as 64 MiB, up to 11,184,810 pixels at 6 bytes a pixel");

// The compact sums of row y from column x on.
gradient::CompactRow compact_at(const GradientPicture* p, int32_t x, int32_t y) {
    const int16_t* blue = p->compact + 3 * static_cast<ptrdiff_t>(y) * p->width + x;
    return gradient::CompactRow{blue, blue + p->width, blue + 2 * static_cast<ptrdiff_t>(p->width)};
}

bool compact_stands(const GradientPicture* p) { return p->compact != nullptr && p->near == 0; }

// Makes the compact sums of box from the full ones again.
void recompact(GradientPicture* p, const GradientBox& box) {
    if (p->compact == nullptr) {
        return;
    }
    for (int32_t j = box.top; j < box.top + box.height; ++j) {
        const gradient::CompactRow row = compact_at(p, box.left, j);
        p->near += gradient::compact_sums(p->sums + 3 * (static_cast<ptrdiff_t>(j) * p->width + box.left), box.width,
                                          const_cast<int16_t*>(row.blue), const_cast<int16_t*>(row.green),
                                          const_cast<int16_t*>(row.red));
    }
}

bool same_source(const GradientSource& a, const GradientSource& b) {
    GradientSource x = a;
    GradientSource y = b;
    x.next = nullptr;
    y.next = nullptr;
    return std::memcmp(&x, &y, sizeof x) == 0;
}

// The record that takes source away when added: a subtracting record for an
// adding one and the other way round. Truncation toward zero commutes with
// negation, and the law's rule for products beyond 32 and 64 bits gives the
// negation modulo 2^32 too (a product of -2^63 gives 0 both ways), so its
// contribution is the negation of source's, wrapped.
GradientSource undoing(const GradientSource& source) {
    GradientSource u = source;
    if (u.mode == BLEND_ADD) {
        u.mode = BLEND_SUBTRACT;
    } else if (u.mode == BLEND_SUBTRACT) {
        u.mode = BLEND_ADD;
    }
    u.next = nullptr;
    return u;
}

GradientBox reach_of(const GradientPicture* p, const GradientSource* source) {
    return source == nullptr ? GradientBox{0, 0, 0, 0}
                             : gradient::reach_box(source, p->width, p->height, p->left, p->top);
}

// Adds the records of list to the sums over box (the region's coordinates).
bool accumulate(GradientPicture* p, const GradientSourceList* list, const GradientBox& box) {
    if (gradient::box_is_empty(box) || list->count == 0) {
        return true;
    }
    int32_t* corner = p->sums + 3 * (static_cast<ptrdiff_t>(box.top) * p->width + box.left);
    if (gradient_accumulate_region(list, corner, box.width, box.height, 12 * p->width, p->left + box.left,
                                   p->top + box.top, 1) != 0) {
        return false;
    }
    recompact(p, box);
    return true;
}

// Takes old away from the sums and adds added (either null) over box, in
// one accumulation that either succeeds or changes nothing.
bool change_directly(GradientPicture* p, const GradientSource* old, const GradientSource* added,
                     const GradientBox& box) {
    GradientSource records[2];
    GradientSourceList list{0, nullptr};
    if (added != nullptr) {
        records[0] = *added;
        records[0].next = nullptr;
        list = GradientSourceList{1, &records[0]};
    }
    if (old != nullptr) {
        records[1] = undoing(*old);
        records[1].next = list.head;
        list = GradientSourceList{list.count + 1, &records[1]};
    }
    return accumulate(p, &list, box);
}

// The view of source over the picture's region (tile_fits, reaching it).
gradient::TileView view_of(const GradientPicture* p, const GradientSource& source) {
    return gradient::tile_view(&source, p->width, p->height, p->left, p->top);
}

// The offsets of row y from the source's row, within its reach.
int32_t row_offset(const gradient::TileView& view, int32_t y) {
    const int64_t dy = y - view.row;
    return static_cast<int32_t>(dy < 0 ? -dy : dy);
}

// The columns from .. to - 1 of the source's reach that row offset b
// holds within its span, where the source counts: [*first, *end).
void counted_columns(const GradientPicture* p, const gradient::TileView& view, int32_t b, int32_t from, int32_t to,
                     int32_t* first, int32_t* end) {
    const int64_t span = gradient::tile_span(p->tile, b);
    *first = static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(view.column - span + 1, from), to));
    *end = static_cast<int32_t>(std::max<int64_t>(std::min<int64_t>(view.column + span, to), *first));
}

// Splits the columns from .. to - 1 where the source counts at its column:
// backwards(first, a, count) for those left of it, whose offsets fall from
// a at column first, and forwards(first, a, count) for the others, whose
// offsets rise from a.
template <class Backwards, class Forwards>
void split_at_source(const gradient::TileView& view, int32_t from, int32_t to, Backwards&& backwards,
                     Forwards&& forwards) {
    const auto middle = static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(view.column, from), to));
    if (from < middle) {
        backwards(from, static_cast<int32_t>(view.column - from), middle - from);
    }
    if (middle < to) {
        forwards(middle, static_cast<int32_t>(middle - view.column), to - middle);
    }
}

// Adds (sign 1) or takes away (sign -1) source's contributions over its
// reach, from the tile shaped for it.
void add_tile(GradientPicture* p, const GradientSource& source, int32_t sign) {
    const gradient::TileView view = view_of(p, source);
    const GradientBox& box = view.reach;
    if (gradient::box_is_empty(box)) {
        return;
    }
    const gradient::PointTile& tile = p->tile;
    for (int32_t j = box.top; j < box.top + box.height; ++j) {
        int32_t* row = p->sums + 3 * static_cast<ptrdiff_t>(j) * p->width;
        const int32_t b = row_offset(view, j);
        int32_t first = 0;
        int32_t end = 0;
        counted_columns(p, view, b, box.left, box.left + box.width, &first, &end);
        split_at_source(
            view, first, end,
            [&](int32_t first, int32_t a, int32_t count) {
                if (tile.compact_form) {
                    gradient::add_compact_term_reversed(row + 3 * first, gradient::compact_terms(tile, a, b), count,
                                                        sign);
                } else {
                    gradient::add_term_reversed(row + 3 * first, gradient::full_terms(tile, a, b), count, sign);
                }
            },
            [&](int32_t first, int32_t a, int32_t count) {
                if (tile.compact_form) {
                    gradient::add_compact_term(row + 3 * first, gradient::compact_terms(tile, a, b), count, sign);
                } else {
                    gradient::add_term(row + 3 * first, gradient::full_terms(tile, a, b), count, sign);
                }
            });
    }
    recompact(p, box);
}

// Shapes the tile for source at its place.
void shape_for(GradientPicture* p, const GradientSource& source) {
    gradient::shape_tile(&p->tile, &source, view_of(p, source), compact_stands(p));
}

// Puts the floating source into the sums; the picture stays the same.
void fold(GradientPicture* p) {
    if (p->floating >= 0) {
        add_tile(p, p->sources[p->floating], 1);
        p->floating = -1;
    }
}

// Takes source index's old record (null: none) out of the picture and puts
// added (null: none) in: afloat where its contributions can be kept, else
// into the sums. A record that reaches no pixel of the region needs
// neither. Every record takes one of two ways: by the tile, which cannot
// fail once its room is reserved, or directly, in one accumulation made
// before anything changes; so false, when that accumulation's memory cannot
// be had, leaves the picture as it was.
bool change(GradientPicture* p, int32_t index, const GradientSource* old, const GradientSource* added,
            const GradientBox& old_box, const GradientBox& added_box) {
    // 1. The ways. old afloat is in the tile alone, and leaves with it; a
    // reservation that fails sends a record the direct way.
    const bool old_afloat = p->floating == index;
    if (!old_afloat && gradient::box_is_empty(old_box)) {
        old = nullptr;
    }
    if (gradient::box_is_empty(added_box)) {
        added = nullptr;
    }
    // Another source afloat goes into the sums first, since the tile then
    // serves old or added; the picture stays the same.
    if (!old_afloat) {
        fold(p);
    }
    const bool old_by_tile = old != nullptr && !old_afloat && gradient::tile_fits(old) &&
                             gradient::reserve_tile(&p->tile, old, p->width, p->height);
    const bool added_floats = added != nullptr && gradient::tile_fits(added) &&
                              gradient::reserve_tile(&p->tile, added, p->width, p->height);
    const GradientSource* old_direct = old != nullptr && !old_afloat && !old_by_tile ? old : nullptr;
    const GradientSource* added_direct = added_floats ? nullptr : added;

    // 2. The one step that can fail.
    const GradientBox none{0, 0, 0, 0};
    if (!change_directly(p, old_direct, added_direct,
                         gradient::box_union(old_direct != nullptr ? old_box : none,
                                             added_direct != nullptr ? added_box : none))) {
        return false;
    }

    // 3. The tile's steps.
    if (old_afloat) {
        p->floating = -1;
    }
    if (old_by_tile) {
        shape_for(p, *old);
        add_tile(p, *old, -1);
    }
    // The sums are final here: the compact contributions are made where
    // the compact sums stand.
    if (added_floats) {
        shape_for(p, *added);
        p->floating = index;
    }
    return true;
}

// The floating source's view (none for null) and the columns of box b that
// it reaches, from to to - 1 (from >= to where it reaches none).
struct FloatingColumns {
    gradient::TileView view;
    int32_t from;
    int32_t to;
    bool none;
    // Whether row y of the box takes nothing of the floating source.
    bool misses(int32_t y) const {
        return none || y < view.reach.top || y >= view.reach.top + view.reach.height || from >= to;
    }
};

FloatingColumns floating_columns(const GradientPicture* p, const GradientSource* floating, const GradientBox& b) {
    const gradient::TileView view = floating != nullptr ? view_of(p, *floating) : gradient::TileView{};
    return FloatingColumns{view, std::max(b.left, view.reach.left),
                           std::min(b.left + b.width, view.reach.left + view.reach.width), floating == nullptr};
}

// Writes box b of the full sums, with the floating source's contributions
// (null: none) added where it reaches, to rows stride bytes apart at out.
void resolve_full(const GradientPicture* p, const GradientSource* floating, const GradientBox& b,
                  unsigned char* out, int32_t stride) {
    const FloatingColumns columns = floating_columns(p, floating, b);
    const gradient::TileView& view = columns.view;
    for (int32_t j = 0; j < b.height; ++j) {
        const int32_t y = b.top + j;
        const int32_t* row = p->sums + 3 * static_cast<ptrdiff_t>(y) * p->width;
        // The pixel of column c.
        auto* start = reinterpret_cast<uint32_t*>(out + static_cast<ptrdiff_t>(j) * stride);
        auto line = [&](int32_t c) { return start + (c - b.left); };
        if (columns.misses(y)) {
            gradient::resolve_sums(row + 3 * b.left, b.width, line(b.left));
            continue;
        }
        const int32_t offset = row_offset(view, y);
        int32_t first = 0;
        int32_t end = 0;
        counted_columns(p, view, offset, columns.from, columns.to, &first, &end);
        gradient::resolve_sums(row + 3 * b.left, first - b.left, line(b.left));
        split_at_source(
            view, first, end,
            [&](int32_t first, int32_t a, int32_t count) {
                gradient::resolve_sums_with_term_reversed(row + 3 * first, gradient::full_terms(p->tile, a, offset),
                                                          count, line(first));
            },
            [&](int32_t first, int32_t a, int32_t count) {
                gradient::resolve_sums_with_term(row + 3 * first, gradient::full_terms(p->tile, a, offset), count,
                                                 line(first));
            });
        gradient::resolve_sums(row + 3 * end, b.left + b.width - end, line(end));
    }
}

// The same from the compact sums, with the floating source's compact
// contributions.
void resolve_from_compact(const GradientPicture* p, const GradientSource* floating, const GradientBox& b,
                          unsigned char* out, int32_t stride) {
    const FloatingColumns columns = floating_columns(p, floating, b);
    const gradient::TileView& view = columns.view;
    for (int32_t j = 0; j < b.height; ++j) {
        const int32_t y = b.top + j;
        const gradient::CompactRow row = compact_at(p, 0, y);
        // The pixel of column c.
        auto* start = reinterpret_cast<uint32_t*>(out + static_cast<ptrdiff_t>(j) * stride);
        auto line = [&](int32_t c) { return start + (c - b.left); };
        if (columns.misses(y)) {
            gradient::resolve_compact(shifted(row, b.left), nullptr, b.width, line(b.left));
            continue;
        }
        const int32_t offset = row_offset(view, y);
        int32_t first = 0;
        int32_t end = 0;
        counted_columns(p, view, offset, columns.from, columns.to, &first, &end);
        gradient::resolve_compact(shifted(row, b.left), nullptr, first - b.left, line(b.left));
        split_at_source(
            view, first, end,
            [&](int32_t first, int32_t a, int32_t count) {
                gradient::resolve_compact_reversed(shifted(row, first), gradient::compact_terms(p->tile, a, offset),
                                                   count, line(first));
            },
            [&](int32_t first, int32_t a, int32_t count) {
                const gradient::CompactRow term = gradient::compact_terms(p->tile, a, offset);
                gradient::resolve_compact(shifted(row, first), &term, count, line(first));
            });
        gradient::resolve_compact(shifted(row, end), nullptr, b.left + b.width - end, line(end));
    }
}
}  // namespace

GradientPicture* gradient_picture_start(const GradientSourceList* list, int32_t width, int32_t height,
                                        int32_t left, int32_t top) {
    if (!gradient::present(list, "list") || !gradient::valid_size(width, height) ||
        !gradient::within_coordinates(width, height, left, top)) {
        return nullptr;
    }
    // The sums' rows are passed to the accumulation with a 32-bit stride.
    if (width > GRADIENT_SUMS_WIDTH_MAX) {
        gradient::refuse("width must be at most %d for the sums of a kept picture, not %d", GRADIENT_SUMS_WIDTH_MAX,
                         width);
        return nullptr;
    }
    int32_t count = 0;
    for (const GradientSource* s = list->head; count < list->count && s != nullptr; s = s->next) {
        ++count;
    }
    const uint64_t sum_bytes = 12u * static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    auto* p = static_cast<GradientPicture*>(std::malloc(sizeof(GradientPicture)));
    if (p != nullptr) {
        *p = GradientPicture{width, height, left, top, nullptr, nullptr, 0, nullptr, count, count, -1, gradient::no_tile};
        if (sum_bytes <= static_cast<uint64_t>(PTRDIFF_MAX)) {
            p->sums = static_cast<int32_t*>(gradient::kept_block(static_cast<size_t>(sum_bytes)));
        }
        p->sources = count > 0 ? static_cast<GradientSource*>(std::malloc(sizeof(GradientSource) * count)) : nullptr;
        // Without the compact sums the full ones are resolved.
        const uint64_t compact_bytes = sum_bytes / 2;
        if (compact_bytes <= most_compact_bytes) {
            p->compact = static_cast<int16_t*>(gradient::kept_block(static_cast<size_t>(compact_bytes)));
        }
    }
    if (p == nullptr || p->sums == nullptr || (count > 0 && p->sources == nullptr)) {
        gradient::refuse_as(GRADIENT_REFUSED_MEMORY, "memory for the sums of %d x %d pixels could not be had", width,
                            height);
        gradient_picture_stop(p);
        return nullptr;
    }
    int32_t at = count;
    for (const GradientSource* s = list->head; at > 0; s = s->next) {
        p->sources[--at] = *s;
        p->sources[at].next = nullptr;
    }
    std::memset(p->sums, 0, static_cast<size_t>(sum_bytes));
    if (p->compact != nullptr) {
        // Zero sums, compact.
        std::memset(p->compact, 0, static_cast<size_t>(sum_bytes / 2));
        p->near = 0;
    }
    if (!accumulate(p, list, GradientBox{0, 0, width, height})) {
        gradient_picture_stop(p);
        return nullptr;
    }
    return p;
}

int32_t gradient_picture_count(const GradientPicture* picture) { return picture == nullptr ? 0 : picture->count; }

int32_t gradient_picture_set(GradientPicture* picture, int32_t index, const GradientSource* source,
                             GradientBox* changed) {
    GradientPicture* p = picture;
    if (!gradient::present(p, "picture")) {
        return -1;
    }
    const bool adding = index == p->count;
    if (index < 0 || index > p->count || (adding && source == nullptr)) {
        if (source != nullptr) {
            gradient::refuse_as(GRADIENT_REFUSED_INDEX, "index must be from 0 to %d, not %d", p->count, index);
        } else if (p->count > 0) {
            gradient::refuse_as(GRADIENT_REFUSED_INDEX, "index must be from 0 to %d to remove a source, not %d",
                                p->count - 1, index);
        } else {
            gradient::refuse_as(GRADIENT_REFUSED_INDEX, "the picture has no source to remove");
        }
        return -1;
    }
    if (adding && p->count == INT32_MAX) {
        gradient::refuse_as(GRADIENT_REFUSED_MEMORY, "the picture holds %d sources, as many as it can", INT32_MAX);
        return -1;
    }
    if (!adding && source != nullptr && same_source(p->sources[index], *source)) {
        if (changed != nullptr) {
            *changed = GradientBox{0, 0, 0, 0};
        }
        return 0;
    }
    if (adding && p->count == p->capacity) {
        const int32_t capacity = p->capacity < INT32_MAX / 2 ? 2 * p->capacity + 4 : INT32_MAX;
        void* grown = std::realloc(p->sources, sizeof(GradientSource) * static_cast<size_t>(capacity));
        if (grown == nullptr) {
            gradient::refuse_as(GRADIENT_REFUSED_MEMORY, "memory for %d sources could not be had", capacity);
            return -1;
        }
        p->sources = static_cast<GradientSource*>(grown);
        p->capacity = capacity;
    }

    GradientSource record{};
    if (source != nullptr) {
        record = *source;
        record.next = nullptr;
    }
    const GradientSource* old = adding ? nullptr : &p->sources[index];
    const GradientSource* added = source != nullptr ? &record : nullptr;
    const GradientBox old_box = reach_of(p, old);
    const GradientBox added_box = reach_of(p, added);
    if (!change(p, index, old, added, old_box, added_box)) {
        return -1;
    }

    if (source == nullptr) {
        // Nothing floats after a removal (change folded or dropped it).
        std::memmove(p->sources + index, p->sources + index + 1,
                     sizeof(GradientSource) * static_cast<size_t>(p->count - index - 1));
        --p->count;
    } else {
        p->sources[index] = record;
        p->count += adding ? 1 : 0;
    }
    if (changed != nullptr) {
        const GradientBox box = gradient::box_union(old_box, added_box);
        *changed = gradient::box_is_empty(box) ? GradientBox{0, 0, 0, 0} : box;
    }
    return 0;
}

int32_t gradient_picture_prepare(GradientPicture* picture, int32_t index) {
    GradientPicture* p = picture;
    if (!gradient::present(p, "picture")) {
        return -1;
    }
    if (index < 0 || index >= p->count) {
        if (p->count > 0) {
            gradient::refuse_as(GRADIENT_REFUSED_INDEX, "index must be from 0 to %d to prepare a source, not %d", p->count - 1, index);
        } else {
            gradient::refuse_as(GRADIENT_REFUSED_INDEX, "the picture has no source to prepare");
        }
        return -1;
    }
    const GradientSource record = p->sources[index];
    const GradientBox box = reach_of(p, &record);
    if (p->floating == index || gradient::box_is_empty(box) || !gradient::tile_fits(&record)) {
        return 0;
    }
    // The source taken out and put back in, afloat: the picture stays the
    // same.
    if (!gradient::reserve_tile(&p->tile, &record, p->width, p->height) ||
        !change(p, index, &record, &record, box, box)) {
        gradient::refuse_as(GRADIENT_REFUSED_MEMORY, "memory for what source %d's changes reuse could not be had",
                            index);
        return -1;
    }
    return 0;
}

int32_t gradient_picture_resolve(const GradientPicture* picture, const GradientBox* box, uint32_t* pixels,
                                 int32_t stride) {
    if (!gradient::present(picture, "picture") || !gradient::present(pixels, "pixels")) {
        return -1;
    }
    const GradientPicture* p = picture;
    const GradientBox b = box != nullptr ? *box : GradientBox{0, 0, p->width, p->height};
    if (b.width < 1 || b.height < 1 || b.left < 0 || b.top < 0 || b.left > p->width - b.width ||
        b.top > p->height - b.height) {
        gradient::refuse("the box from (%d, %d) of %d x %d is not inside the picture of %d x %d", b.left, b.top,
                         b.width, b.height, p->width, p->height);
        return -1;
    }
    if (!gradient::valid_region(pixels, b.width, b.height, stride, 4, 0, 0)) {
        return -1;
    }
    const GradientSource* floating = p->floating >= 0 ? &p->sources[p->floating] : nullptr;
    if (compact_stands(p) && (floating == nullptr || p->tile.compact_form)) {
        resolve_from_compact(p, floating, b, static_cast<unsigned char*>(static_cast<void*>(pixels)), stride);
    } else {
        resolve_full(p, floating, b, static_cast<unsigned char*>(static_cast<void*>(pixels)), stride);
    }
    return 0;
}

void gradient_picture_stop(GradientPicture* picture) {
    if (picture == nullptr) {
        return;
    }
    std::free(picture->sums);
    std::free(picture->compact);
    std::free(picture->sources);
    gradient::release_tile(&picture->tile);
    std::free(picture);
}
