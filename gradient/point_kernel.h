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
#include <cstring>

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

    // Adds what p gives to the L::count pixels from column first on.
    static void add(const gradient::RowPoint& p, int32_t first, Ints* red, Ints* green, Ints* blue) {
        const Doubles dx = L::differences(p.x, first);
        const Doubles radius = L::broadcast(p.radius);
        // The distance is at least |dx| (see prepare_row_points): lanes whose
        // |dx| is beyond the radius cannot count, and when none can, the
        // root is not needed.
        if (L::bits(L::less_equal(L::magnitude(dx), radius)) == 0) {
            return;
        }
        // Squares, sum and root in double, the root rounded to single; the
        // range test exact, both sides in double.
        const Doubles distance =
            L::rounded_to_single(L::sqrt(L::add(L::mul(dx, dx), L::broadcast(p.dy_squared))));
        const auto counts = L::greater_equal(radius, distance);
        const unsigned counted = L::bits(counts);
        if (counted == 0) {
            return;
        }
        const Doubles falloff = L::rounded_to_single(L::mul(L::broadcast(p.scale), power(p, distance, counted)));
        // A lane that does not count gets intensity 0, so contributes 0.
        Doubles intensity = L::only(L::sub(L::broadcast(1.0), L::div(falloff, radius)), counts);
        // Subtracting a contribution is adding that of the negated intensity:
        // negation is exact, truncation toward zero commutes with it, and the
        // sums wrap alike.
        if (p.subtract) {
            intensity = L::negate(intensity);
        }
        const Doubles r = L::mul(intensity, L::broadcast(p.red));
        const Doubles g = L::mul(intensity, L::broadcast(p.green));
        const Doubles b = L::mul(intensity, L::broadcast(p.blue));
        // The vector truncation gives the scalar rule's result for every
        // product below 2^31 in magnitude, and for +2^31 too (both give
        // 0x80000000). An intensity of magnitude at most 1 keeps every product
        // of a 32-bit channel value within that, at the cost of one test; other
        // intensities (and NaN, which fails the tests) have the products
        // tested, and those out of range take the scalar rule.
        const Doubles one = L::broadcast(1.0);
        const Doubles limit = L::broadcast(2147483648.0);
        const bool ordinary =
            L::bits(L::less_equal(L::magnitude(intensity), one)) == all_lanes ||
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

    static int32_t wrapping_sum(int32_t a, int32_t b) {
        return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
    }

    static void render(const gradient::Block& block) {
        using gradient::chunk_columns;
        constexpr int batch_capacity = 16;
        gradient::ChunkSums columns;
        gradient::ChunkSums sums;
        gradient::RowPoint points[batch_capacity];

        for (int32_t done = 0; done < block.width; done += chunk_columns) {
            const int32_t count = block.width - done < chunk_columns ? block.width - done : chunk_columns;
            const int32_t left = block.left + done;
            const int32_t zero[3] = {0, 0, 0};
            gradient::start_chunk_sums(block.head, block.visits, left, count, zero, &columns);

            for (int32_t j = 0; j < block.height; ++j) {
                const int32_t y = block.top + j;
                int32_t base[3] = {block.uniform[0], block.uniform[1], block.uniform[2]};
                gradient::add_row_sums(block.head, block.visits, y, base);
                // Whole vectors: the lanes past count are computed, never packed.
                const int padded = (count + L::count - 1) / L::count * L::count;
                for (int i = 0; i < padded; ++i) {
                    sums.red[i] = wrapping_sum(columns.red[i], base[0]);
                    sums.green[i] = wrapping_sum(columns.green[i], base[1]);
                    sums.blue[i] = wrapping_sum(columns.blue[i], base[2]);
                }

                const GradientSource* cursor = block.head;
                int32_t remaining = block.visits;
                while (remaining > 0) {
                    const int n = gradient::prepare_row_points(&cursor, &remaining, y, left, count, points,
                                                               batch_capacity);
                    if (n == 0) {
                        continue;
                    }
                    for (int i = 0; i < padded; i += L::count) {
                        Ints red = L::load_ints(sums.red + i);
                        Ints green = L::load_ints(sums.green + i);
                        Ints blue = L::load_ints(sums.blue + i);
                        const auto first = static_cast<int32_t>(static_cast<uint32_t>(left) + static_cast<uint32_t>(i));
                        for (int k = 0; k < n; ++k) {
                            add(points[k], first, &red, &green, &blue);
                        }
                        L::store_ints(sums.red + i, red);
                        L::store_ints(sums.green + i, green);
                        L::store_ints(sums.blue + i, blue);
                    }
                }

                auto* row = reinterpret_cast<uint32_t*>(block.pixels + static_cast<ptrdiff_t>(j) * block.stride);
                gradient::pack_pixels(sums, count, row + done);
            }
        }
    }
};

}  // namespace

#endif
