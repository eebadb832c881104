// The reach of a source over a region, from the law's own distance and
// range test, and the union of boxes.
#include "source_reach.h"

#include "arguments.h"
#include "law.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int64_t two_to_32 = int64_t{1} << 32;
// The largest magnitude of a wrapped 32-bit offset: INT32_MIN's.
constexpr int64_t most_offset = int64_t{1} << 31;

// The wrapped offsets of one axis from a source: for positions p of first ..
// first + count - 1 and the source at center, the 32-bit difference center -
// p, whose magnitude is the least of |center + shift - p| over shift in
// -2^32, 0 and 2^32 (both are int32, so the difference lies within 2^32 of
// 0). The positions within reach of center form [center - reach, center +
// reach] modulo 2^32, and the axis does not wrap, so it meets at most the
// copies of that interval shifted by those three.

// The smallest magnitude of an offset on the axis.
int64_t nearest_offset(int32_t center, int32_t first, int32_t count) {
    const int64_t low = first;
    const int64_t last = static_cast<int64_t>(first) + count - 1;
    int64_t nearest = most_offset;
    for (const int64_t shift : {-two_to_32, int64_t{0}, two_to_32}) {
        const int64_t c = center + shift;
        nearest = std::min(nearest, c < low ? low - c : c > last ? c - last : 0);
    }
    return nearest;
}

// The hull of the positions whose offset has a magnitude of at most reach,
// as [*from, *to) relative to first; false when there are none.
bool axis_reach(int32_t center, int64_t reach, int32_t first, int32_t count, int64_t* from, int64_t* to) {
    const int64_t low = first;
    const int64_t high = static_cast<int64_t>(first) + count;  // past the last
    if (reach >= most_offset) {
        *from = 0;
        *to = count;
        return true;
    }
    bool any = false;
    for (const int64_t shift : {-two_to_32, int64_t{0}, two_to_32}) {
        const int64_t a = std::max(low, center - reach + shift);
        const int64_t b = std::min(high, center + reach + 1 + shift);
        if (a < b) {
            *from = any ? std::min(*from, a - low) : a - low;
            *to = any ? std::max(*to, b - low) : b - low;
            any = true;
        }
    }
    return any;
}

// Whether a source of this kind and radius counts at offsets of magnitudes
// a and b (0 to 2^31) from it, by the law itself: the source at the origin
// and the pixel at (-a, -b), whose wrapped differences are a and b (2^31
// wraps to INT32_MIN, of the same magnitude as a float).
bool counts_at_offset(const GradientSource* source, int64_t a, int64_t b) {
    GradientSource at_origin = *source;
    at_origin.x = 0;
    at_origin.y = 0;
    return gradient::counts_at(
        &at_origin, gradient::source_distance(static_cast<int32_t>(-a), static_cast<int32_t>(-b), &at_origin));
}

// The largest offset v from 0 to 2^31 with counts(v), where counts(0) holds
// and, v growing, counts turns false once and stays so: the law's distance
// never falls as one offset grows with the other fixed (law.h: the
// distance's bounds). Found from guess by steps that double, then halved.
template <typename Counts>
int64_t last_counting(const Counts& counts, int64_t guess) {
    guess = std::min(std::max(guess, int64_t{0}), most_offset);
    int64_t low = 0;                // counts(low)
    int64_t high = most_offset + 1;  // !counts(high), or past the offsets
    if (counts(guess)) {
        low = guess;
        int64_t step = 1;
        while (low + step <= most_offset && counts(low + step)) {
            low += step;
            step *= 2;
        }
        high = std::min(low + step, most_offset + 1);
    } else {
        high = guess;
        int64_t step = 1;
        while (high - step > 0 && !counts(high - step)) {
            high -= step;
            step *= 2;
        }
        low = std::max(high - step, int64_t{0});
    }
    while (high - low > 1) {
        const int64_t middle = low + (high - low) / 2;
        (counts(middle) ? low : high) = middle;
    }
    return low;
}

// The hull of two boxes that are not empty, past their last column and row,
// in 64 bits.
struct Hull {
    int64_t left;
    int64_t top;
    int64_t right;
    int64_t bottom;
};

Hull hull_of(const GradientBox& a, const GradientBox& b) {
    return Hull{std::min(a.left, b.left), std::min(a.top, b.top),
                std::max(static_cast<int64_t>(a.left) + a.width, static_cast<int64_t>(b.left) + b.width),
                std::max(static_cast<int64_t>(a.top) + a.height, static_cast<int64_t>(b.top) + b.height)};
}

}  // namespace

namespace gradient {

// From the real circle's, the law's rounding moving it by a little. The
// distance is symmetric in the two offsets, so this is a column's reach too.
int64_t point_row_reach(const GradientSource* source, int64_t b) {
    const double radius = source->radius;
    const double room = radius * radius - static_cast<double>(b) * static_cast<double>(b);
    const auto guess = static_cast<int64_t>(room > 0.0 ? std::sqrt(room) : 0.0);
    return last_counting([&](int64_t v) { return counts_at_offset(source, v, b); }, guess);
}

// A point source's distance grows with each offset's magnitude, the other
// fixed (law.h), so of the region's rows the one nearest the source (offset
// b0) holds the widest run of columns where it counts, and of its columns
// the nearest (a0) the tallest run of rows. The box's columns are those
// within the reach on row b0, its rows those within the reach on column a0:
// every pixel that counts lies in both, and each such column and row holds
// one that counts. A line source's distance is its one offset's magnitude;
// a constant or unlisted kind's is the same everywhere.
GradientBox reach_box(const GradientSource* source, int32_t width, int32_t height, int32_t left, int32_t top) {
    const GradientBox none{0, 0, 0, 0};
    if (!contributes(source)) {
        return none;
    }
    int64_t x0 = 0;
    int64_t x1 = width;
    int64_t y0 = 0;
    int64_t y1 = height;
    const int32_t kind = source->kind;
    if (kind == SOURCE_POINT || kind == SOURCE_HORIZONTAL || kind == SOURCE_VERTICAL) {
        const int64_t a0 = kind == SOURCE_HORIZONTAL ? 0 : nearest_offset(source->x, left, width);
        const int64_t b0 = kind == SOURCE_VERTICAL ? 0 : nearest_offset(source->y, top, height);
        if (!counts_at_offset(source, a0, b0)) {
            return none;
        }
        if (kind != SOURCE_HORIZONTAL) {
            const int64_t reach = kind == SOURCE_POINT ? point_row_reach(source, b0)
                                                       : last_counting([&](int64_t v) {
                                                             return counts_at_offset(source, v, 0);
                                                         }, source->radius);
            axis_reach(source->x, reach, left, width, &x0, &x1);
        }
        if (kind != SOURCE_VERTICAL) {
            const int64_t reach = kind == SOURCE_POINT ? point_row_reach(source, a0)
                                                       : last_counting([&](int64_t v) {
                                                             return counts_at_offset(source, 0, v);
                                                         }, source->radius);
            axis_reach(source->y, reach, top, height, &y0, &y1);
        }
    } else if (!counts_at(source, source_distance(0, 0, source))) {
        return none;
    }
    return GradientBox{static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1 - x0),
                       static_cast<int32_t>(y1 - y0)};
}

bool box_is_empty(const GradientBox& box) { return box.width <= 0 || box.height <= 0; }

GradientBox box_union(const GradientBox& a, const GradientBox& b) {
    if (box_is_empty(a)) {
        return box_is_empty(b) ? GradientBox{0, 0, 0, 0} : b;
    }
    if (box_is_empty(b)) {
        return a;
    }
    const Hull h = hull_of(a, b);
    return GradientBox{static_cast<int32_t>(h.left), static_cast<int32_t>(h.top),
                       static_cast<int32_t>(h.right - h.left), static_cast<int32_t>(h.bottom - h.top)};
}

}  // namespace gradient

int32_t gradient_source_reach(const GradientSource* source, int32_t left, int32_t top, int32_t width, int32_t height,
                              GradientBox* box) {
    if (!gradient::present(source, "source") || !gradient::present(box, "box") ||
        !gradient::valid_size(width, height) || !gradient::within_coordinates(width, height, left, top)) {
        return -1;
    }
    *box = gradient::reach_box(source, width, height, left, top);
    return 0;
}

int32_t gradient_box_union(const GradientBox* a, const GradientBox* b, GradientBox* out) {
    if (!gradient::present(a, "a") || !gradient::present(b, "b") || !gradient::present(out, "out")) {
        return -1;
    }
    if (!gradient::box_is_empty(*a) && !gradient::box_is_empty(*b)) {
        const Hull h = hull_of(*a, *b);
        if (h.right - h.left > INT32_MAX || h.bottom - h.top > INT32_MAX) {
            gradient::refuse("the union of the boxes from (%d, %d) and (%d, %d) is beyond 32-bit sizes", a->left,
                             a->top, b->left, b->top);
            return -1;
        }
    }
    *out = gradient::box_union(*a, *b);
    return 0;
}
