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
#include "picture_rows.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

uint64_t quarter_entries(int32_t room) {
    return (static_cast<uint64_t>(room) + 1) * (static_cast<uint64_t>(room) + 1);
}

uint64_t half_entries(int32_t room) {
    return (static_cast<uint64_t>(room) + 1) * (2 * static_cast<uint64_t>(room) + 1);
}

// Distance, falloff, intensity and three compact channels a quarter entry,
// a span a row, three channels an entry of the half.
uint64_t tile_bytes(int32_t room) {
    return quarter_entries(room) * (sizeof(float) + sizeof(float) + sizeof(double) + 3 * sizeof(int16_t)) +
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

// The signed intensities (law.h) over the first most offsets of a row, of a
// source that contributes and counts at none beyond them: on a row the distance
// never falls as the offset grows (law.h: the distance's bounds), so the
// offsets where the source counts, radius >= distance in double, are the
// first ones, found from the end. Their intensities take the law's steps,
// two lanes a vector where the baseline has them (a quotient and a
// difference in double, and a negation, which only flips the sign, as the
// scalar one does).
int32_t row_intensities(const GradientSource* source, const float* distance, const float* falloff, int32_t most,
                        double* intensity, double* most_magnitude) {
    int32_t span = most;
    while (span > 0 && !gradient::counts_at(source, distance[span - 1])) {
        --span;
    }
    int32_t a = 0;
#ifdef __SSE2__
    const auto radius = static_cast<double>(source->radius);
    const bool negated = source->mode == BLEND_SUBTRACT;
    const __m128d one = _mm_set1_pd(1.0);
    const __m128d divisor = _mm_set1_pd(radius);
    const __m128d sign = negated ? _mm_set1_pd(-0.0) : _mm_setzero_pd();
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(INT64_MAX));
    __m128d largest = _mm_setzero_pd();
    __m128d unordered = _mm_setzero_pd();
    for (; a + 2 <= span; a += 2) {
        const __m128d f = _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(falloff + a))));
        const __m128d i = _mm_xor_pd(_mm_sub_pd(one, _mm_div_pd(f, divisor)), sign);
        _mm_storeu_pd(intensity + a, i);
        largest = _mm_max_pd(largest, _mm_and_pd(i, magnitude));
        unordered = _mm_or_pd(unordered, _mm_cmpunord_pd(i, i));
    }
    alignas(16) double lanes[2];
    _mm_store_pd(lanes, largest);
    *most_magnitude = _mm_movemask_pd(unordered) != 0 ? HUGE_VAL : std::max({*most_magnitude, lanes[0], lanes[1]});
#endif
    for (; a < span; ++a) {
        intensity[a] = gradient::signed_intensity(source, falloff[a]);
        *most_magnitude = std::isnan(intensity[a]) ? HUGE_VAL : std::max(*most_magnitude, std::fabs(intensity[a]));
    }
    return span;
}

// A product as a compact contribution: within compact_most + 1 of 0 it
// lies within 32 bits, where the law truncates it straight (contribution),
// to at most compact_most; beyond, *fits is cleared.
int16_t narrowed(double product, bool* fits) {
    constexpr double bound = gradient::compact_most + 1.0;
    if (product > -bound && product < bound) {  // NaN fails
        return static_cast<int16_t>(gradient::contribution(product));
    }
    *fits = false;
    return 0;
}

// The compact contributions of a row from its span of intensities, into
// its blue, green and red; false, with the row unfinished, where one does
// not fit. Four entries at a time where the baseline has vectors: the
// products and the comparisons are the scalar ones, lane by lane, and a
// truncation of a value within 32 bits is the cast's.
bool compact_contributions(const double* intensity, int32_t span, const double colour[3], int16_t* const row[3],
                           bool bounded) {
    int32_t a = 0;
#ifdef __SSE2__
    // Bounded: the product of the largest magnitudes of the intensities and
    // of the colour's channels lies within compact_most, so that each
    // product does too (rounding is monotonic in either factor), and none
    // needs a test.
    for (; bounded && a + 4 <= span; a += 4) {
        const __m128d first = _mm_loadu_pd(intensity + a);
        const __m128d second = _mm_loadu_pd(intensity + a + 2);
        for (int c = 0; c < 3; ++c) {
            const __m128d by = _mm_set1_pd(colour[c]);
            const __m128i four = _mm_unpacklo_epi64(_mm_cvttpd_epi32(_mm_mul_pd(first, by)),
                                                    _mm_cvttpd_epi32(_mm_mul_pd(second, by)));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(row[c] + a), _mm_packs_epi32(four, four));
        }
    }
    const __m128d bound = _mm_set1_pd(gradient::compact_most + 1.0);
    const __m128d below = _mm_set1_pd(-(gradient::compact_most + 1.0));
    auto within = [&](__m128d p) { return _mm_movemask_pd(_mm_and_pd(_mm_cmplt_pd(p, bound), _mm_cmpgt_pd(p, below))); };
    for (; a + 4 <= span; a += 4) {
        const __m128d first = _mm_loadu_pd(intensity + a);
        const __m128d second = _mm_loadu_pd(intensity + a + 2);
        for (int c = 0; c < 3; ++c) {
            const __m128d by = _mm_set1_pd(colour[c]);
            const __m128d p = _mm_mul_pd(first, by);
            const __m128d q = _mm_mul_pd(second, by);
            if ((within(p) & within(q)) != 3) {
                return false;
            }
            // Four int32, packed to int16 without saturating.
            const __m128i four = _mm_unpacklo_epi64(_mm_cvttpd_epi32(p), _mm_cvttpd_epi32(q));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(row[c] + a), _mm_packs_epi32(four, four));
        }
    }
#else
    static_cast<void>(bounded);  // each product is tested below
#endif
    bool fits = true;
    for (; a < span; ++a) {
        for (int c = 0; c < 3; ++c) {
            row[c][a] = narrowed(intensity[a] * colour[c], &fits);
        }
    }
    return fits;
}

// The compact contributions of the tile's shape over each row's span; the
// rows stop at the first that does not fit.
void make_compact(gradient::PointTile* tile) {
    const double colour[3] = {static_cast<double>(tile->blue), static_cast<double>(tile->green),
                              static_cast<double>(tile->red)};
    const double most_colour = std::max({std::fabs(colour[0]), std::fabs(colour[1]), std::fabs(colour[2])});
    const bool bounded = tile->most_intensity * most_colour <= gradient::compact_most;
    bool fits = true;
    for (int32_t b = 0; fits && b <= tile->reach; ++b) {
        const gradient::CompactRow row = gradient::compact_row(*tile, b);
        int16_t* const planes[3] = {const_cast<int16_t*>(row.blue), const_cast<int16_t*>(row.green),
                                    const_cast<int16_t*>(row.red)};
        fits = compact_contributions(tile->intensity + b * (static_cast<ptrdiff_t>(tile->room) + 1), tile->span[b],
                                     colour, planes, bounded);
    }
    tile->compact_fits = fits;
    tile->compact_made = true;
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
    grown.compact = static_cast<int16_t*>(std::malloc(static_cast<size_t>(quarter_entries(room) * 3 * sizeof(int16_t))));
    if (grown.distance == nullptr || grown.falloff == nullptr || grown.intensity == nullptr ||
        grown.span == nullptr || grown.channels == nullptr || grown.compact == nullptr) {
        std::free(grown.distance);
        std::free(grown.falloff);
        std::free(grown.intensity);
        std::free(grown.span);
        std::free(grown.channels);
        std::free(grown.compact);
        return false;
    }
    // Every layer keeps what it holds but the compact one, made again when
    // asked for.
    grown.compact_made = false;
    copy_quarter(tile->distance, tile->room, grown.distance, room, tile->distance_extent);
    copy_quarter(tile->falloff, tile->room, grown.falloff, room, tile->falloff_extent);
    copy_quarter(tile->intensity, tile->room, grown.intensity, room, tile->intensity_extent);
    if (tile->intensity_extent >= 0) {
        std::memcpy(grown.span, tile->span, (static_cast<size_t>(tile->intensity_extent) + 1) * sizeof(int32_t));
    }
    for (int32_t b = 0; tile->channels_made && b <= tile->reach; ++b) {
        std::memcpy(grown.channels + tile_row_start(room, b) - 3 * static_cast<ptrdiff_t>(tile->reach),
                    tile->channels + tile_row_start(tile->room, b) - 3 * static_cast<ptrdiff_t>(tile->reach),
                    (2 * static_cast<size_t>(tile->reach) + 1) * 3 * sizeof(int32_t));
    }
    release_tile(tile);
    *tile = grown;
    return true;
}

void shape_tile(PointTile* tile, const GradientSource* source, bool compact) {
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
        // Nor does it fall from row to row at an offset (the distance is
        // the same with the offsets swapped), so no row counts beyond the
        // row before it.
        tile->most_intensity = 0.0;
        for (int32_t b = 0; b <= radius; ++b) {
            tile->span[b] = row_intensities(source, tile->distance + b * row, tile->falloff + b * row,
                                            b == 0 ? radius + 1 : tile->span[b - 1], tile->intensity + b * row,
                                            &tile->most_intensity);
        }
        tile->intensity_extent = radius;
        tile->mode = source->mode;
        fresh = true;
    }

    // The contributions, made again for another colour or shape, and only
    // in the form asked for.
    if (fresh || tile->reach != radius || tile->red != source->red || tile->green != source->green ||
        tile->blue != source->blue) {
        tile->reach = radius;
        tile->red = source->red;
        tile->green = source->green;
        tile->blue = source->blue;
        tile->channels_made = false;
        tile->compact_made = false;
    }
    if (compact && !tile->compact_made) {
        make_compact(tile);
    }
    if (!compact || !tile->compact_fits) {
        make_channels(tile);
    }
}

void make_channels(PointTile* tile) {
    if (tile->channels_made) {
        return;
    }
    GradientSource colour{};
    colour.red = tile->red;
    colour.green = tile->green;
    colour.blue = tile->blue;
    const int32_t radius = tile->reach;
    for (int32_t b = 0; b <= radius; ++b) {
        const double* intensity = tile->intensity + b * (static_cast<ptrdiff_t>(tile->room) + 1);
        int32_t* center = tile->channels + tile_row_start(tile->room, b);
        const int32_t span = tile->span[b];
        contributions_of(&colour, intensity, span, center);
        // The entry at (a, b) is the one at (-a, b) too, and past the span
        // on both sides the source gives nothing.
        for (int32_t a = 1; a < span; ++a) {
            std::memcpy(center - 3 * static_cast<ptrdiff_t>(a), center + 3 * static_cast<ptrdiff_t>(a),
                        3 * sizeof(int32_t));
        }
        const size_t past = 3 * (static_cast<size_t>(radius) + 1 - static_cast<size_t>(span));
        std::memset(center + 3 * static_cast<ptrdiff_t>(span), 0, past * sizeof(int32_t));
        std::memset(center - 3 * static_cast<ptrdiff_t>(radius), 0, past * sizeof(int32_t));
    }
    tile->channels_made = true;
}

void release_tile(PointTile* tile) {
    std::free(tile->distance);
    std::free(tile->falloff);
    std::free(tile->intensity);
    std::free(tile->span);
    std::free(tile->channels);
    std::free(tile->compact);
    *tile = no_tile;
}

}  // namespace gradient
