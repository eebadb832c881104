// The steps of a row that every vector path shares.
#include "row_steps.h"

#include "law.h"
#include "mirror_tables.h"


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

// A source passed over here gives nothing there: the box of its reach
// (source_reach.h), kept in its record, holds every pixel where it counts.
int select_row_points(const PicturePlan& plan, int32_t y, int32_t left, int32_t count, int32_t* cursor,
                      RowPoint* out, int capacity) {
    const int64_t right = static_cast<int64_t>(left) + count - 1;
    int n = 0;
    int32_t k = *cursor;
    for (; k < plan.point_count && n < capacity; ++k) {
        const PlanPoint& p = plan.points[k];
        if (y < p.first_row || y > p.last_row || p.last_column < left || p.first_column > right) {
            continue;
        }
        const float dy = static_cast<float>(wrapping_difference(p.y, y));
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
