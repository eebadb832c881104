// The pixel kernel, written once for every vector width: a block of the
// picture is rendered a chunk of columns at a time, and within a chunk a row
// at a time. Sources whose distance is the same over the picture, a row or a
// column are summed before the row (kernel_parts.h); the point sources, the
// only ones whose distance changes from pixel to pixel, are computed here,
// L::count pixels at a time, each lane taking exactly the law's steps in the
// law's precisions. L is a lane type (lanes_sse2.h, lanes_avx2.h,
// lanes_avx512.h); include this header once, in the file compiled for L's
// instruction set, after L's header. Everything here has internal linkage,
// so no function compiled for a wide instruction set can stand in for one of
// another file's.
#ifndef GRADIENT_POINT_KERNEL_H
#define GRADIENT_POINT_KERNEL_H

#include "kernel_parts.h"

#include <math.h>

#include <cstdint>

namespace {

template <class L>
struct PointKernel {
    using Doubles = typename L::Doubles;
    using Ints = typename L::Ints;

    static constexpr unsigned all_lanes = (1u << L::count) - 1u;

    // The power of each lane's distance by the source's rule; pow only for
    // the lanes that count (bit i of counted for lane i). d^1 is d, d^0 is 1
    // and d^2 is d * d, exact in double for a single-precision d, so pow,
    // whose error is below one unit in the last place, returns it too.
    static Doubles power(const gradient::RowPoint& p, Doubles distance, unsigned counted) {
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

    // A prepared point source with its values broadcast to every lane, so
    // that the loop over a row's vectors loads them as they are.
    struct Ready {
        Ints x;
        Doubles dy_squared;
        Doubles radius;
        Doubles scale;
        Doubles red;
        Doubles green;
        Doubles blue;
        gradient::RowPoint point;
    };

    static void make_ready(const gradient::RowPoint& p, Ready* ready) {
        ready->x = L::broadcast_ints(p.x);
        ready->dy_squared = L::broadcast(p.dy_squared);
        ready->radius = L::broadcast(p.radius);
        ready->scale = L::broadcast(p.scale);
        ready->red = L::broadcast(p.red);
        ready->green = L::broadcast(p.green);
        ready->blue = L::broadcast(p.blue);
        ready->point = p;
    }

    // Whether the source is plain: exponent 1 and scale 1, where the falloff
    // is the distance itself (1 * d is d, a float already), and the
    // intensity is bounded (see bounded_intensity).
    static bool is_plain(const gradient::RowPoint& p) {
        return p.power == gradient::POWER_ONE && p.scale == 1.0 && p.bounded;
    }

    // Adds what the source gives to the L::count pixels whose columns are in
    // columns; plain tells that the source is (is_plain), so that its falloff
    // and range tests are left out.
    template <bool plain>
    static void add(const Ready& s, Ints columns, Ints* red, Ints* green, Ints* blue) {
        // dx as the wrapped 32-bit difference in single precision; squares,
        // sum and root in double, the root rounded to single; the range test
        // exact, both sides in double.
        const Doubles dx = L::single_of(L::sub_ints(s.x, columns));
        const Doubles distance = L::rounded_to_single(L::sqrt(L::add(L::mul(dx, dx), s.dy_squared)));
        const auto counts = L::greater_equal(s.radius, distance);
        const unsigned counted = L::bits(counts);
        if (counted == 0) {
            return;
        }
        const Doubles falloff =
            plain ? distance : L::rounded_to_single(L::mul(s.scale, power(s.point, distance, counted)));
        // A lane that does not count gets intensity 0, so contributes 0.
        const Doubles intensity = L::only(L::sub(L::broadcast(1.0), L::div(falloff, s.radius)), counts);
        const Doubles r = L::mul(intensity, s.red);
        const Doubles g = L::mul(intensity, s.green);
        const Doubles b = L::mul(intensity, s.blue);
        // The vector truncation gives the scalar rule's result for every
        // product below 2^31 in magnitude, and for +2^31 too (both give
        // 0x80000000). An intensity of magnitude at most 1 keeps every product
        // of a 32-bit channel value within that: known beforehand for some
        // sources (RowPoint::bounded), tested for the others; other
        // intensities (and NaN, which fails the tests) have the products
        // tested, and those out of range take the scalar rule.
        const Doubles limit = L::broadcast(2147483648.0);
        const bool ordinary =
            plain || s.point.bounded || L::bits(L::less_equal(L::magnitude(intensity), L::broadcast(1.0))) == all_lanes ||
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

    static void render(const gradient::Block& block) {
        using gradient::chunk_columns;
        constexpr int batch_capacity = 16;
        gradient::ChunkSums vertical;
        gradient::ChunkSums sums;
        gradient::RowPoint points[batch_capacity];
        Ready ready[batch_capacity];

        for (int32_t done = 0; done < block.width; done += chunk_columns) {
            const int32_t count = block.width - done < chunk_columns ? block.width - done : chunk_columns;
            const int32_t left = block.left + done;
            gradient::column_sums(block.head, block.visits, left, count, &vertical);

            for (int32_t j = 0; j < block.height; ++j) {
                const int32_t y = block.top + j;
                int32_t base[3] = {block.uniform[0], block.uniform[1], block.uniform[2]};
                gradient::add_row_sums(block.head, block.visits, y, base);
                // Whole vectors: the lanes past count are computed, never packed.
                const int padded = (count + L::count - 1) / L::count * L::count;
                const Ints base_red = L::broadcast_ints(base[0]);
                const Ints base_green = L::broadcast_ints(base[1]);
                const Ints base_blue = L::broadcast_ints(base[2]);

                const GradientSource* cursor = block.head;
                int32_t remaining = block.visits;
                // The first batch starts from the vertical sums and the base;
                // later ones (more than a batch of point sources on the row)
                // from the sums so far.
                bool first_batch = true;
                do {
                    const int n = gradient::prepare_row_points(&cursor, &remaining, y, left, count, points,
                                                               batch_capacity);
                    // Plain sources first, so that each kind has a loop of its own.
                    int plain = 0;
                    for (int k = 0; k < n; ++k) {
                        if (is_plain(points[k])) {
                            make_ready(points[k], &ready[plain++]);
                        }
                    }
                    int others = plain;
                    for (int k = 0; k < n; ++k) {
                        if (!is_plain(points[k])) {
                            make_ready(points[k], &ready[others++]);
                        }
                    }
                    // The lanes' columns, wrapping at 32 bits.
                    Ints columns = L::add_ints(L::broadcast_ints(left), L::lane_numbers());
                    const Ints step = L::broadcast_ints(L::count);
                    for (int i = 0; i < padded; i += L::count, columns = L::add_ints(columns, step)) {
                        Ints red;
                        Ints green;
                        Ints blue;
                        if (first_batch) {
                            red = L::add_ints(L::load_ints(vertical.red + i), base_red);
                            green = L::add_ints(L::load_ints(vertical.green + i), base_green);
                            blue = L::add_ints(L::load_ints(vertical.blue + i), base_blue);
                        } else {
                            red = L::load_ints(sums.red + i);
                            green = L::load_ints(sums.green + i);
                            blue = L::load_ints(sums.blue + i);
                        }
                        for (int k = 0; k < plain; ++k) {
                            add<true>(ready[k], columns, &red, &green, &blue);
                        }
                        for (int k = plain; k < n; ++k) {
                            add<false>(ready[k], columns, &red, &green, &blue);
                        }
                        L::store_ints(sums.red + i, red);
                        L::store_ints(sums.green + i, green);
                        L::store_ints(sums.blue + i, blue);
                    }
                    first_batch = false;
                } while (remaining > 0);

                auto* row = reinterpret_cast<uint32_t*>(block.pixels + static_cast<ptrdiff_t>(j) * block.stride);
                gradient::pack_pixels(sums, count, row + done);
            }
        }
    }
};

}  // namespace

#endif
