// The pixel kernel, written once for every vector width: a span of a
// picture is rendered a row at a time, and within a row a chunk of columns
// at a time. What the plan worked out once (picture_plan.h) starts each
// chunk's sums; the point sources, the only ones whose distance changes from
// pixel to pixel, are computed here, L::count pixels at a time, each lane
// taking exactly the law's steps in the law's precisions. L is a lane type
// (lanes_sse2.h, lanes_avx2.h, lanes_avx512.h, lanes_wasm128.h); include
// this header once, in the file compiled for L's instruction set, after L's
// header. Everything here has internal linkage and nothing from a library
// header is instantiated, so no function compiled for a wide instruction set
// can stand in for one of another file's (the build checks it).
#ifndef GRADIENT_POINT_KERNEL_H
#define GRADIENT_POINT_KERNEL_H

#include "chunk_output.h"
#include "picture_plan.h"
#include "row_steps.h"

#include <math.h>
#include <stdint.h>

namespace {

template <class L>
struct PointKernel {
    using Doubles = typename L::Doubles;
    using Ints = typename L::Ints;

    static constexpr unsigned all_lanes = (1u << L::count) - 1u;
    static constexpr int batch_capacity = 16;

    // The power of each lane's distance by the source's rule (see
    // power_rule); pow only for the lanes that count (bit i of counted for
    // lane i).
    static Doubles power(const gradient::PlanPoint& p, Doubles distance, unsigned counted) {
        switch (p.power) {
        case gradient::POWER_ONE:
            return distance;
        case gradient::POWER_TWO:
            return L::mul(distance, distance);
        case gradient::POWER_ZERO:
            return L::broadcast(1.0);
        default:
            break;
        }
        double lanes[L::count];
        L::store(lanes, distance);
        for (int i = 0; i < L::count; ++i) {
            lanes[i] = (counted >> i) & 1u ? pow(lanes[i], p.exponent) : 0.0;
        }
        return L::load(lanes);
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
    }

    // Adds what the source gives to the L::count pixels whose columns are in
    // columns; plain tells that the source is (PlanPoint::plain), so that its
    // falloff and range tests are left out.
    template <bool plain>
    static void add(const Ready& ready, Ints columns, Ints* red, Ints* green, Ints* blue) {
        const gradient::PlanPoint& s = *ready.point;
        // dx as the wrapped 32-bit difference in single precision; squares,
        // sum and root in double, the root rounded to single; the range test
        // exact, both sides in double.
        const Doubles dx = L::single_of(L::sub_ints(ready.x, columns));
        const Doubles distance = L::rounded_to_single(L::sqrt(L::add(L::mul(dx, dx), ready.dy_squared)));
        const Doubles radius = ready.radius;
        const auto counts = L::greater_equal(radius, distance);
        const unsigned counted = L::bits(counts);
        if (counted == 0) {
            return;
        }
        const Doubles falloff =
            plain ? distance : L::rounded_to_single(L::mul(ready.scale, power(s, distance, counted)));
        // A lane that does not count gets intensity 0, so contributes 0.
        const Doubles intensity = L::only(L::sub(L::broadcast(1.0), L::div(falloff, radius)), counts);
        const Doubles r = L::mul(intensity, ready.red);
        const Doubles g = L::mul(intensity, ready.green);
        const Doubles b = L::mul(intensity, ready.blue);
        // The vector truncation gives the scalar rule's result for every
        // product below 2^31 in magnitude, and for +2^31 too (both give
        // 0x80000000). An intensity of magnitude at most 1 keeps every product
        // of a 32-bit channel value within that: known beforehand for some
        // sources (PlanPoint::bounded), tested for the others; other
        // intensities (and NaN, which fails the tests) have the products
        // tested, and those out of range take the scalar rule.
        const Doubles limit = L::broadcast(2147483648.0);
        const bool ordinary =
            plain || s.bounded || L::bits(L::less_equal(L::magnitude(intensity), L::broadcast(1.0))) == all_lanes ||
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
        Ready ready[batch_capacity];
        int plain = 0;
        for (int k = 0; k < n; ++k) {
            make_ready(batch[k], &ready[k]);
            plain += batch[k].point->plain;
        }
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
            for (int k = plain; k < n; ++k) {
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
                gradient::write_chunk(sums, n, out, j, done);
            }
        }
    }
};

}  // namespace

#endif
