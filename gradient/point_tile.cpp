// A point source's kept contributions, layer by layer, from the law's own
// steps.
//
// Why one tile serves every place, and an eighth of it every offset: the
// law takes a point source's distance from the 32-bit offsets dx and dy
// alone, each converted to float, squared, summed and rooted; every later
// step reads the distance and the source's other fields, never its place.
// Within the reach of a radius below 2^24 (source_reach.cpp) the offsets
// convert to floats exactly, so the term at (dx, dy) is the term at
// (|dx|, |dy|): negating a float is exact and squares it alike. The sum of
// the squares is the same either way round, so (|dx|, |dy|) and (|dy|, |dx|)
// give one distance too: only the eighth b <= a is computed, and mirrored.
// A layer holds what depends on fewer fields than the next: the distance on
// none, the falloff on scale and exponent, the intensity on the radius and
// mode as well, the contributions on the colour as well; a change
// recomputes from the first layer whose fields it touches.
#include "point_tile.h"

#include "law.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

uint64_t quarter_entries(int32_t room) {
    return (static_cast<uint64_t>(room) + 1) * (static_cast<uint64_t>(room) + 1);
}

uint64_t half_entries(int32_t room) {
    return (static_cast<uint64_t>(room) + 1) * (2 * static_cast<uint64_t>(room) + 1);
}

// Distance, falloff and intensity a quarter entry, a span a row, three
// channels an entry of the half.
uint64_t tile_bytes(int32_t room) {
    return quarter_entries(room) * (sizeof(float) + sizeof(float) + sizeof(double)) +
           (static_cast<uint64_t>(room) + 1) * sizeof(int32_t) + half_entries(room) * 3 * sizeof(int32_t);
}

bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Copies the rows 0 to extent of a quarter layer, extent + 1 entries each,
// between rooms.
template <class T>
void copy_quarter(const T* from, int32_t from_room, T* to, int32_t to_room, int32_t extent) {
    for (int32_t b = 0; b <= extent; ++b) {
        std::memcpy(to + static_cast<ptrdiff_t>(b) * (to_room + 1), from + static_cast<ptrdiff_t>(b) * (from_room + 1),
                    (static_cast<size_t>(extent) + 1) * sizeof(T));
    }
}

}  // namespace

namespace gradient {

bool tile_fits(const GradientSource* source) {
    // The bound keeps the radius below 2^10, far below 2^24.
    return source->kind == SOURCE_POINT && contributes(source) && source->radius > 0 &&
           tile_bytes(source->radius) <= most_kept_bytes;
}

bool reserve_tile(PointTile* tile, int32_t radius) {
    if (radius <= tile->room) {
        return true;
    }
    // Room for a quarter more, so that a reach that grows step by step
    // seldom moves the layers, within the bound.
    int32_t room = radius + radius / 4 + 8;
    if (tile_bytes(room) > most_kept_bytes) {
        room = radius;
    }
    PointTile grown = *tile;
    grown.room = room;
    grown.distance = static_cast<float*>(std::malloc(static_cast<size_t>(quarter_entries(room) * sizeof(float))));
    grown.falloff = static_cast<float*>(std::malloc(static_cast<size_t>(quarter_entries(room) * sizeof(float))));
    grown.intensity = static_cast<double*>(std::malloc(static_cast<size_t>(quarter_entries(room) * sizeof(double))));
    grown.span = static_cast<int32_t*>(std::malloc((static_cast<size_t>(room) + 1) * sizeof(int32_t)));
    grown.channels = static_cast<int32_t*>(std::malloc(static_cast<size_t>(half_entries(room) * 3 * sizeof(int32_t))));
    if (grown.distance == nullptr || grown.falloff == nullptr || grown.intensity == nullptr ||
        grown.span == nullptr || grown.channels == nullptr) {
        std::free(grown.distance);
        std::free(grown.falloff);
        std::free(grown.intensity);
        std::free(grown.span);
        std::free(grown.channels);
        return false;
    }
    // Every layer keeps what it holds.
    copy_quarter(tile->distance, tile->room, grown.distance, room, tile->distance_extent);
    copy_quarter(tile->falloff, tile->room, grown.falloff, room, tile->falloff_extent);
    copy_quarter(tile->intensity, tile->room, grown.intensity, room, tile->intensity_extent);
    if (tile->intensity_extent >= 0) {
        std::memcpy(grown.span, tile->span, (static_cast<size_t>(tile->intensity_extent) + 1) * sizeof(int32_t));
    }
    for (int32_t b = 0; b <= tile->reach; ++b) {
        std::memcpy(grown.channels + tile_row_start(room, b) - 3 * static_cast<ptrdiff_t>(tile->reach),
                    tile->channels + tile_row_start(tile->room, b) - 3 * static_cast<ptrdiff_t>(tile->reach),
                    (2 * static_cast<size_t>(tile->reach) + 1) * 3 * sizeof(int32_t));
    }
    release_tile(tile);
    *tile = grown;
    return true;
}

void shape_tile(PointTile* tile, const GradientSource* source) {
    const int32_t radius = source->radius;
    const ptrdiff_t row = static_cast<ptrdiff_t>(tile->room) + 1;
    // The eighth entries (a, b), b <= a, that a layer gains beyond its
    // extent, each written at (a, b) and (b, a).
    auto extend = [row, radius](int32_t extent, auto&& value, auto* layer) {
        for (int32_t a = extent + 1; a <= radius; ++a) {
            for (int32_t b = 0; b <= a; ++b) {
                const auto v = value(a, b);
                layer[b * row + a] = v;
                layer[a * row + b] = v;
            }
        }
    };

    // The source at offset 0: only the offsets reach the law's distance.
    GradientSource origin = *source;
    origin.x = 0;
    origin.y = 0;
    if (tile->distance_extent < radius) {
        extend(tile->distance_extent, [&origin](int32_t a, int32_t b) { return source_distance(-a, -b, &origin); },
               tile->distance);
        tile->distance_extent = radius;
    }

    bool fresh = false;  // whether a layer below the next was recomputed
    if (!same_bits(tile->scale, source->scale) || !same_bits(tile->exponent, source->exponent)) {
        tile->falloff_extent = -1;
        tile->scale = source->scale;
        tile->exponent = source->exponent;
    }
    if (tile->falloff_extent < radius) {
        const float* distance = tile->distance;
        extend(tile->falloff_extent,
               [=](int32_t a, int32_t b) { return source_falloff(distance[b * row + a], source->scale, source->exponent); },
               tile->falloff);
        tile->falloff_extent = radius;
        fresh = true;
    }

    if (fresh || tile->intensity_extent != radius || tile->mode != source->mode) {
        // On a row the distance grows with a (law.h: the distance's
        // bounds), so the offsets where the source counts are the first
        // ones.
        for (int32_t b = 0; b <= radius; ++b) {
            tile->span[b] = counting_intensities(source, tile->distance + b * row, tile->falloff + b * row,
                                                 radius + 1, tile->intensity + b * row);
        }
        tile->intensity_extent = radius;
        tile->mode = source->mode;
        fresh = true;
    }

    // The offsets past a row's span hold 0, written when the spans were
    // made; a change of colour alone leaves them.
    const bool whole = fresh || tile->reach != radius;
    if (whole || tile->red != source->red || tile->green != source->green || tile->blue != source->blue) {
        tile->reach = radius;
        tile->red = source->red;
        tile->green = source->green;
        tile->blue = source->blue;
        for (int32_t b = 0; b <= radius; ++b) {
            const double* intensity = tile->intensity + b * row;
            int32_t* center = tile->channels + tile_row_start(tile->room, b);
            const int32_t span = tile->span[b];
            contributions_of(source, intensity, span, center);
            // The entry at (a, b) is the one at (-a, b) too.
            for (int32_t a = 1; a < span; ++a) {
                std::memcpy(center - 3 * static_cast<ptrdiff_t>(a), center + 3 * static_cast<ptrdiff_t>(a),
                            3 * sizeof(int32_t));
            }
            if (whole) {
                // Past the span on both sides.
                const size_t past = 3 * (static_cast<size_t>(radius) + 1 - static_cast<size_t>(span));
                std::memset(center + 3 * static_cast<ptrdiff_t>(span), 0, past * sizeof(int32_t));
                std::memset(center - 3 * static_cast<ptrdiff_t>(radius), 0, past * sizeof(int32_t));
            }
        }
    }
}

void release_tile(PointTile* tile) {
    std::free(tile->distance);
    std::free(tile->falloff);
    std::free(tile->intensity);
    std::free(tile->span);
    std::free(tile->channels);
    *tile = no_tile;
}

}  // namespace gradient
