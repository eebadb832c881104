// The pixel kernel, written once for every vector width: a span of a
// picture is rendered a row at a time, and within a row a chunk of columns
// at a time. What the plan worked out once (picture_plan.h) starts each
// chunk's sums; the point sources, the only ones whose distance changes from
// pixel to pixel, are computed here, L::count pixels at a time, each lane
// taking exactly the law's steps in the law's precisions, or read from the
// plan's tables of their intensities (mirror_tables.h), which the same
// steps fill. L is a lane type
// (lanes_sse2.h, lanes_avx2.h, lanes_avx512.h, lanes_wasm128.h); include
// this header once, in the file compiled for L's instruction set, after L's
// header. Everything here has internal linkage and nothing from a library
// header is instantiated, so no function compiled for a wide instruction set
// can stand in for one of another file's (the build checks it).
#ifndef GRADIENT_POINT_KERNEL_H
#define GRADIENT_POINT_KERNEL_H

#include "path_packing.h"
#include "picture_plan.h"
#include "row_steps.h"
#include "vector_pow.h"

#include <math.h>
#include <stdint.h>

namespace {

template <class L>
struct PointKernel {
    using Doubles = typename L::Doubles;
    using Ints = typename L::Ints;

    static constexpr unsigned all_lanes = (1u << L::count) - 1u;
    static constexpr int batch_capacity = 16;

    // The falloff of each lane's distance by the source's rule (see
    // power_rule): the powers known exactly, or the vector pow
    // (vector_pow.h), which gives the platform's pow's falloff, for the
    // lanes that count (bit i of counted for lane i).
    static Doubles falloff(const gradient::PlanPoint& p, Doubles distance, Doubles scale, unsigned counted) {
        switch (p.power) {
        case gradient::POWER_ONE:
            return L::rounded_to_single(L::mul(scale, distance));
        case gradient::POWER_TWO:
            return L::rounded_to_single(L::mul(scale, L::mul(distance, distance)));
        case gradient::POWER_ZERO:
            return L::rounded_to_single(scale);
        default:
            break;
        }
        unsigned fallen = 0;
        return VectorPow<L>::falloffs(distance, scale, p.exponent, counted, &fallen);
    }

    // The truncated contributions of products, by the scalar rule lane by
    // lane.
    static Ints scalar_contributions(Doubles products) {
        double lanes[L::count];
        int32_t values[L::count];
        L::store(lanes, products);
        for (int i = 0; i < L::count; ++i) {
            values[i] = gradient::contribution(lanes[i]);
        }
        return L::load_ints(values);
    }

    // A point source of a chunk's row with its values broadcast to every
    // lane, made once a chunk and row: the loop over the row's vectors then
    // takes them as operands from memory, where a broadcast would be an
    // instruction of its own each time.
    struct Ready {
        Ints x;
        Doubles dy_squared;
        Doubles radius;
        Doubles scale;
        Doubles red;
        Doubles green;
        Doubles blue;
        const gradient::PlanPoint* point;
        // For a source read from its table: the row's values from |dx| = 0
        // on, the source's column, and the row's reach.
        const double* intensities;
        int64_t column;
        int64_t reach;
    };

    static void make_ready(const gradient::RowPoint& row, Ready* ready) {
        const gradient::PlanPoint& p = *row.point;
        ready->x = L::broadcast_ints(p.x);
        ready->dy_squared = L::broadcast(row.dy_squared);
        ready->radius = L::broadcast(p.radius);
        ready->scale = L::broadcast(p.scale);
        ready->red = L::broadcast(p.red);
        ready->green = L::broadcast(p.green);
        ready->blue = L::broadcast(p.blue);
        ready->point = &p;
        ready->intensities = row.intensities;
        ready->column = p.x;
        ready->reach = row.reach;
    }

    // The intensities of the source at the lanes' offsets dx (each the law's
    // wrapped 32-bit difference in single precision, as a double) on a row
    // at dy^2, 0 in the lanes where it does not count; bit i of *counted for
    // lane i counting. plain tells that the source is (PlanPoint::plain), so
    // that its falloff is the distance.
    template <bool plain>
    static Doubles intensities_at(const gradient::PlanPoint& s, Doubles dx, Doubles dy_squared, Doubles radius,
                                  Doubles scale, unsigned* counted) {
        // Squares, sum and root in double, the root rounded to single; the
        // range test exact, both sides in double.
        const Doubles distance = L::rounded_to_single(L::sqrt(L::add(L::mul(dx, dx), dy_squared)));
        const auto counts = L::greater_equal(radius, distance);
        *counted = L::bits(counts);
        if (*counted == 0) {
            return L::broadcast(0.0);
        }
        const Doubles falloffs = plain ? distance : falloff(s, distance, scale, *counted);
        // A lane that does not count gets intensity 0, so contributes 0.
        return L::only(L::sub(L::broadcast(1.0), L::div(falloffs, radius)), counts);
    }

    // Adds the contributions of intensities to the sums, with source s's
    // channel values broadcast in red_value, green_value and blue_value;
    // known tells that every intensity is known to lie within -1 to 1 where
    // it is not 0.
    template <bool known>
    static void accumulate(const gradient::PlanPoint& s, Doubles intensity, Doubles red_value, Doubles green_value,
                           Doubles blue_value, Ints* red, Ints* green, Ints* blue) {
        const Doubles r = L::mul(intensity, red_value);
        const Doubles g = L::mul(intensity, green_value);
        const Doubles b = L::mul(intensity, blue_value);
        // The vector truncation gives the scalar rule's result for every
        // product below 2^31 in magnitude, and for +2^31 too (both give
        // 0x80000000). An intensity of magnitude at most 1 keeps every product
        // of a 32-bit channel value within that: known beforehand for some
        // sources (PlanPoint::bounded), tested for the others; other
        // intensities (and NaN, which fails the tests) have the products
        // tested, and those out of range take the scalar rule.
        const Doubles limit = L::broadcast(2147483648.0);
        const bool ordinary =
            known || s.bounded || L::bits(L::less_equal(L::magnitude(intensity), L::broadcast(1.0))) == all_lanes ||
            L::bits(L::both(L::both(L::less(L::magnitude(r), limit), L::less(L::magnitude(g), limit)),
                            L::less(L::magnitude(b), limit))) == all_lanes;
        if (ordinary) {
            *red = L::add_ints(*red, L::truncated(r));
            *green = L::add_ints(*green, L::truncated(g));
            *blue = L::add_ints(*blue, L::truncated(b));
        } else {
            *red = L::add_ints(*red, scalar_contributions(r));
            *green = L::add_ints(*green, scalar_contributions(g));
            *blue = L::add_ints(*blue, scalar_contributions(b));
        }
    }

    // Adds what the source gives to the L::count pixels whose columns are in
    // columns, computed.
    template <bool plain>
    static void add(const Ready& ready, Ints columns, Ints* red, Ints* green, Ints* blue) {
        // dx as the wrapped 32-bit difference in single precision.
        const Doubles dx = L::single_of(L::sub_ints(ready.x, columns));
        unsigned counted = 0;
        const Doubles intensity =
            intensities_at<plain>(*ready.point, dx, ready.dy_squared, ready.radius, ready.scale, &counted);
        if (counted != 0) {
            accumulate<plain>(*ready.point, intensity, ready.red, ready.green, ready.blue, red, green, blue);
        }
    }

    // Adds what a source read from its table gives to the chunk's sums, for
    // the columns left .. left + padded - 1 that its row serves, a vector at
    // a time: the row holds the intensity at |dx| = |column - x| (see
    // mirror_tables.h for why that is the law's) at |dx| from its start, for
    // every offset within the row's reach and a vector's width more. Lanes
    // left of the source read the row backwards, lanes right of it forwards,
    // and the one vector that holds both lane by lane. known: as for
    // accumulate (PlanPoint::bounded).
    template <bool known>
    static void add_read(const Ready& ready, int64_t left, int padded, gradient::ChunkSums* sums) {
        // The vector from column left + i has its first lane at offset i -
        // origin. One whose lanes all lie beyond the reach on either side
        // gets nothing: its first lane's offset is then below -reach -
        // (L::count - 1) or above reach.
        const int64_t origin = ready.column - left;
        const int64_t lowest = origin - ready.reach - (L::count - 1);
        int64_t i = lowest > 0 ? (lowest + L::count - 1) / L::count * L::count : 0;
        const int64_t end = origin + ready.reach + 1 < padded ? origin + ready.reach + 1 : padded;
        const double* row = ready.intensities;
        const Doubles red_value = ready.red;
        const Doubles green_value = ready.green;
        const Doubles blue_value = ready.blue;
        const auto add_at = [&](int64_t at, Doubles intensity) {
            Ints red = L::load_ints(sums->red + at);
            Ints green = L::load_ints(sums->green + at);
            Ints blue = L::load_ints(sums->blue + at);
            accumulate<known>(*ready.point, intensity, red_value, green_value, blue_value, &red, &green, &blue);
            L::store_ints(sums->red + at, red);
            L::store_ints(sums->green + at, green);
            L::store_ints(sums->blue + at, blue);
        };
        for (; i < end && i + (L::count - 1) <= origin; i += L::count) {
            add_at(i, L::reversed(L::load(row + (origin - i - (L::count - 1)))));
        }
        if (i < end && i < origin) {
            double lanes[L::count];
            for (int k = 0; k < L::count; ++k) {
                const int64_t offset = i + k - origin;
                lanes[k] = row[offset < 0 ? -offset : offset];
            }
            add_at(i, L::load(lanes));
            i += L::count;
        }
        for (; i < end; i += L::count) {
            add_at(i, L::load(row + (i - origin)));
        }
    }

    // Fills rows first_row .. first_row + rows - 1 of a table of the shape of
    // source s (its kind, scale, exponent and radius): row b, rows_apart
    // doubles after row b - 1 and starting at values, holds at values + a
    // the intensity at |dx| = a, |dy| = b, for a from 0 to columns - 1
    // (columns a multiple of L::count), computed by the steps of add.
    static void fill(const gradient::PlanPoint& s, int32_t first_row, int32_t rows, int32_t columns,
                     double* values, ptrdiff_t rows_apart) {
        const Doubles radius = L::broadcast(s.radius);
        const Doubles scale = L::broadcast(s.scale);
        const Ints step = L::broadcast_ints(L::count);
        for (int32_t j = 0; j < rows; ++j) {
            const auto dy = static_cast<double>(static_cast<float>(first_row + j));
            const Doubles dy_squared = L::broadcast(dy * dy);
            double* row = values + j * rows_apart;
            Ints at = L::lane_numbers();
            int32_t a = 0;
            for (; a < columns; a += L::count, at = L::add_ints(at, step)) {
                unsigned counted = 0;
                const Doubles dx = L::single_of(at);
                const Doubles intensities = s.plain
                                                ? intensities_at<true>(s, dx, dy_squared, radius, scale, &counted)
                                                : intensities_at<false>(s, dx, dy_squared, radius, scale, &counted);
                L::store(row + a, intensities);
                // The distance grows with |dx| (each step of the law is
                // monotonic), so past a vector where no lane counts, none
                // does.
                if (counted == 0) {
                    a += L::count;
                    break;
                }
            }
            for (; a < columns; a += L::count) {
                L::store(row + a, L::broadcast(0.0));
            }
        }
    }

    // The chunk's sums where no point source counts: the row's base and the
    // columns' sums.
    static void start_chunk(const gradient::PicturePlan& plan, const int32_t base[3], int32_t from, int padded,
                            gradient::ChunkSums* sums) {
        if (plan.column_red == nullptr) {
            for (int i = 0; i < padded; ++i) {
                sums->red[i] = base[0];
                sums->green[i] = base[1];
                sums->blue[i] = base[2];
            }
            return;
        }
        for (int i = 0; i < padded; ++i) {
            sums->red[i] = gradient::wrapping_sum(base[0], plan.column_red[from + i]);
            sums->green[i] = gradient::wrapping_sum(base[1], plan.column_green[from + i]);
            sums->blue[i] = gradient::wrapping_sum(base[2], plan.column_blue[from + i]);
        }
    }

    // Adds a batch of point sources to the chunk's sums. The first batch of a
    // chunk starts from the row's base and the columns' sums (columns, from
    // column from of the plan's, or none), later ones from the sums so far.
    static void add_points(const gradient::RowPoint* batch, int n, const gradient::PicturePlan& plan,
                           const int32_t* first_base, int32_t from, int32_t left, int padded,
                           gradient::ChunkSums* sums) {
        // Computed plain sources, then the other computed ones, each kind a
        // loop of its own, vector by vector; then those read from tables with
        // bounded intensities, and the other read ones, each over the columns
        // its row serves.
        Ready ready[batch_capacity];
        int kinds[4] = {0, 0, 0, 0};
        const auto kind_of = [](const gradient::RowPoint& row) {
            return row.intensities != nullptr ? (row.point->bounded ? 2 : 3) : (row.point->plain ? 0 : 1);
        };
        for (int k = 0; k < n; ++k) {
            ++kinds[kind_of(batch[k])];
        }
        const int plain = kinds[0];
        const int computed = plain + kinds[1];
        const int bounded = computed + kinds[2];
        int placed[4] = {0, plain, computed, bounded};
        for (int k = 0; k < n; ++k) {
            make_ready(batch[k], &ready[placed[kind_of(batch[k])]++]);
        }
        // Without computed sources, a later batch finds the sums as they
        // stand.
        if (computed > 0 || first_base != nullptr) {
            add_computed(ready, plain, computed, plan, first_base, from, left, padded, sums);
        }
        for (int k = computed; k < bounded; ++k) {
            add_read<true>(ready[k], left, padded, sums);
        }
        for (int k = bounded; k < n; ++k) {
            add_read<false>(ready[k], left, padded, sums);
        }
    }

    // The computed sources ready[0 .. computed - 1], the first plain ones of
    // them, added to the chunk's sums as add_points tells.
    static void add_computed(const Ready* ready, int plain, int computed, const gradient::PicturePlan& plan,
                             const int32_t* first_base, int32_t from, int32_t left, int padded,
                             gradient::ChunkSums* sums) {
        const bool columns_summed = first_base != nullptr && plan.column_red != nullptr;
        const int32_t* column_red = columns_summed ? plan.column_red + from : nullptr;
        const int32_t* column_green = columns_summed ? plan.column_green + from : nullptr;
        const int32_t* column_blue = columns_summed ? plan.column_blue + from : nullptr;
        const Ints base_red = L::broadcast_ints(first_base != nullptr ? first_base[0] : 0);
        const Ints base_green = L::broadcast_ints(first_base != nullptr ? first_base[1] : 0);
        const Ints base_blue = L::broadcast_ints(first_base != nullptr ? first_base[2] : 0);
        // The lanes' columns, wrapping at 32 bits.
        Ints columns = L::add_ints(L::broadcast_ints(left), L::lane_numbers());
        const Ints step = L::broadcast_ints(L::count);
        for (int i = 0; i < padded; i += L::count, columns = L::add_ints(columns, step)) {
            Ints red;
            Ints green;
            Ints blue;
            if (first_base == nullptr) {
                red = L::load_ints(sums->red + i);
                green = L::load_ints(sums->green + i);
                blue = L::load_ints(sums->blue + i);
            } else if (columns_summed) {
                red = L::add_ints(L::load_ints(column_red + i), base_red);
                green = L::add_ints(L::load_ints(column_green + i), base_green);
                blue = L::add_ints(L::load_ints(column_blue + i), base_blue);
            } else {
                red = base_red;
                green = base_green;
                blue = base_blue;
            }
            for (int k = 0; k < plain; ++k) {
                add<true>(ready[k], columns, &red, &green, &blue);
            }
            for (int k = plain; k < computed; ++k) {
                add<false>(ready[k], columns, &red, &green, &blue);
            }
            L::store_ints(sums->red + i, red);
            L::store_ints(sums->green + i, green);
            L::store_ints(sums->blue + i, blue);
        }
    }

    static void render(const gradient::PicturePlan& plan, int32_t top, int32_t rows, int32_t from, int32_t count,
                       const gradient::Output& out) {
        using gradient::chunk_columns;
        gradient::ChunkSums sums;
        gradient::RowPoint batch[batch_capacity];
        for (int32_t j = 0; j < rows; ++j) {
            const int32_t y = top + j;
            int32_t base[3];
            gradient::row_base(plan, y, base);
            // Whether the row's chunks without a point source add 0 to kept
            // sums, which changes none of them.
            const bool gives_nothing = out.kind != gradient::OUTPUT_PIXELS && base[0] == 0 && base[1] == 0 &&
                                       base[2] == 0 && plan.column_red == nullptr;
            for (int32_t done = 0; done < count; done += chunk_columns) {
                const int n = count - done < chunk_columns ? static_cast<int>(count - done) : chunk_columns;
                // Whole vectors: the lanes past n are computed, never written.
                const int padded = (n + L::count - 1) / L::count * L::count;
                // The chunk's first column, within 32 bits since the plan's
                // last one is.
                const auto left = static_cast<int32_t>(static_cast<int64_t>(plan.left) + from + done);
                int32_t cursor = 0;
                const int32_t* first_base = base;
                for (;;) {
                    const int k = gradient::select_row_points(plan, y, left, n, &cursor, batch, batch_capacity);
                    if (k == 0) {
                        break;
                    }
                    add_points(batch, k, plan, first_base, from + done, left, padded, &sums);
                    first_base = nullptr;
                }
                if (first_base != nullptr) {
                    // Sums gain nothing where the list gives nothing.
                    if (gives_nothing) {
                        continue;
                    }
                    start_chunk(plan, base, from + done, padded, &sums);
                }
                gradient::write_chunk<L>(sums, n, out, j, done);
            }
        }
    }
};

}  // namespace

#endif
