// The reach of a source over a region, from the law's range test.
#include "source_reach.h"

#include "law.h"

#include <algorithm>

namespace {

constexpr int64_t two_to_32 = int64_t{1} << 32;

// The positions first .. first + count - 1 of one axis whose wrapped offset
// from center has a magnitude of at most reach, as [*from, *to) relative to
// first. The positions within reach of center form [center - reach, center
// + reach] modulo 2^32; the region's axis does not wrap, so it meets at most
// the copies of that interval shifted by -2^32, 0 and 2^32, and the hull of
// what it meets holds every position in reach.
bool axis_reach(int32_t center, int64_t reach, int32_t first, int32_t count, int64_t* from, int64_t* to) {
    const int64_t low = first;
    const int64_t high = static_cast<int64_t>(first) + count;  // past the last
    if (reach >= two_to_32 / 2) {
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

}  // namespace

namespace gradient {

// A source counts only where radius >= d (in double) with d at least the
// magnitude of the offset as a float: a line source's d is that magnitude,
// and a point source's d >= |float(dx)| and |float(dy)| (law.h: the
// distance's bounds). Below 2^24 an offset converts exactly, and every
// offset of 2^24 or more converts to at least 2^24, beyond a radius below
// 2^24: the reach is the radius. From 2^24 on, float(dx) is within half a unit in the last
// place of dx, at most |dx| * 2^-24, so |dx| (1 - 2^-24) <= radius and
// |dx| <= radius + radius * 2^-23 at most.
int64_t offset_reach(int32_t radius) {
    if (radius < 0) {
        return -1;  // d >= 0 > radius everywhere
    }
    if (radius < (int32_t{1} << 24)) {
        return radius;
    }
    return static_cast<int64_t>(radius) + (radius >> 23) + 1;
}

GradientBox reach_box(const GradientSource* source, int32_t width, int32_t height, int32_t left, int32_t top) {
    const GradientBox none{0, 0, 0, 0};
    if (!contributes(source)) {
        return none;
    }
    int64_t x0 = 0;
    int64_t x1 = width;
    int64_t y0 = 0;
    int64_t y1 = height;
    const int64_t reach = offset_reach(source->radius);
    switch (source->kind) {
    case SOURCE_POINT:
        if (reach < 0 || !axis_reach(source->x, reach, left, width, &x0, &x1) ||
            !axis_reach(source->y, reach, top, height, &y0, &y1)) {
            return none;
        }
        break;
    case SOURCE_HORIZONTAL:
        if (reach < 0 || !axis_reach(source->y, reach, top, height, &y0, &y1)) {
            return none;
        }
        break;
    case SOURCE_VERTICAL:
        if (reach < 0 || !axis_reach(source->x, reach, left, width, &x0, &x1)) {
            return none;
        }
        break;
    default:
        // The same distance at every pixel.
        if (!counts_at(source, source_distance(0, 0, source))) {
            return none;
        }
        break;
    }
    return GradientBox{static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1 - x0),
                       static_cast<int32_t>(y1 - y0)};
}

bool box_is_empty(const GradientBox& box) { return box.width <= 0 || box.height <= 0; }

GradientBox box_union(const GradientBox& a, const GradientBox& b) {
    if (box_is_empty(a)) {
        return b;
    }
    if (box_is_empty(b)) {
        return a;
    }
    const int32_t x0 = std::min(a.left, b.left);
    const int32_t y0 = std::min(a.top, b.top);
    const int64_t x1 = std::max(static_cast<int64_t>(a.left) + a.width, static_cast<int64_t>(b.left) + b.width);
    const int64_t y1 = std::max(static_cast<int64_t>(a.top) + a.height, static_cast<int64_t>(b.top) + b.height);
    return GradientBox{x0, y0, static_cast<int32_t>(x1 - x0), static_cast<int32_t>(y1 - y0)};
}

}  // namespace gradient
