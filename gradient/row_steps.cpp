// The steps of a row that every vector path shares.
#include "row_steps.h"

#include "law.h"
#include "mirror_tables.h"

#include <cmath>

namespace gradient {

void row_base(const PicturePlan& plan, int32_t y, int32_t base[3]) {
    base[0] = plan.uniform[0];
    base[1] = plan.uniform[1];
    base[2] = plan.uniform[2];
    for (int32_t k = 0; k < plan.horizontal_count; ++k) {
        const GradientSource* s = plan.horizontal[k];
        add_source_at(s, source_distance(0, y, s), base);
    }
}

// Proof that a source passed over here gives nothing there. The law's
// distance is d = single(sqrt(double(dx)^2 + double(dy)^2)), where dx and dy
// are the wrapped 32-bit differences converted to single precision, and the
// source counts only if double(radius) >= double(d).
//   - d >= |dy| and d >= |dx| (law.h: the distance's bounds).
//   - If double(|dy|) > double(radius), then d >= |dy| > radius: the source
//     does not count anywhere on the row. This holds for every 32-bit y, py
//     and radius: dy is the same wrapped difference the law takes, and a
//     radius of INT32_MIN, which is negative, never counts by either test.
//   - Within the chunk's columns left .. right, when x - left and x - right
//     are both within 32 bits (computed in 64), no difference wraps there and
//     dx falls by one from column to column; conversion to single is
//     monotonic. If both have the same sign, |dx| is smallest at one end, so
//     when both ends' |dx| exceed the radius, no column of the chunk counts.
//     Otherwise the chunk is not passed over.
int select_row_points(const PicturePlan& plan, int32_t y, int32_t left, int32_t count, int32_t* cursor,
                      RowPoint* out, int capacity) {
    int n = 0;
    int32_t k = *cursor;
    for (; k < plan.point_count && n < capacity; ++k) {
        const PlanPoint& p = plan.points[k];
        const float dy = static_cast<float>(wrapping_difference(p.y, y));
        if (static_cast<double>(std::fabs(dy)) > p.radius) {
            continue;
        }
        const int64_t first = static_cast<int64_t>(p.x) - left;
        const int64_t last = static_cast<int64_t>(p.x) - (static_cast<int64_t>(left) + count - 1);
        const bool unwrapped = first <= INT32_MAX && last >= INT32_MIN;
        if (unwrapped && (last > 0 || first < 0)) {
            const float near = std::fmin(std::fabs(static_cast<float>(first)), std::fabs(static_cast<float>(last)));
            if (static_cast<double>(near) > p.radius) {
                continue;
            }
        }
        out[n].point = &p;
        out[n].dy_squared = static_cast<double>(dy) * static_cast<double>(dy);
        out[n].intensities = nullptr;
        out[n].reach = 0;
        if (p.table != nullptr) {
            // No difference wraps between a source with a table and a row of
            // the picture (mirror_tables.h), so |dy| is |y - py|.
            const int64_t b = static_cast<int64_t>(y) - p.y;
            const int64_t row = b < 0 ? -b : b;
            if (const TableRow* in_table = mirror_table_row(*p.table, row)) {
                out[n].intensities = in_table->values;
                out[n].reach = in_table->reach;
            }
        }
        ++n;
    }
    *cursor = k;
    return n;
}

}  // namespace gradient
