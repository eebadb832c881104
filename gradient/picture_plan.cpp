// The plan of a picture: the list read once, its sources sorted by what they
// need, the uniform and the columns' sums worked out.
#include "picture_plan.h"

#include "arguments.h"
#include "chunk_output.h"
#include "mirror_tables.h"
#include "source_reach.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

bool is_uniform(const GradientSource* s) {
    return s->kind != SOURCE_POINT && s->kind != SOURCE_HORIZONTAL && s->kind != SOURCE_VERTICAL;
}

// Whether every intensity of a point source where it counts lies within -1
// to 1, so that its products need no range test.
//   - Exponent 1 and a scale from 0 to 1: a counting lane has 0 <= d <=
//     radius, with d a float; scale * d is at most d, and rounding is
//     monotonic with d representable, so the rounded products in double and
//     then in single are at most d, and at least 0. The quotient by the
//     radius is then within 0 to 1 (correctly rounded, so monotonic), and
//     1 - quotient too.
//   - Exponent 0: the falloff is the scale itself at every pixel, so the
//     intensity is one value, computed here by the kernel's own steps.
bool bounded_intensity(const gradient::PlanPoint& p) {
    if (p.power == gradient::POWER_ONE) {
        return p.scale >= 0.0 && p.scale <= 1.0;
    }
    if (p.power == gradient::POWER_ZERO) {
        const auto falloff = static_cast<double>(static_cast<float>(p.scale * 1.0));
        return std::fabs(1.0 - falloff / p.radius) <= 1.0;
    }
    return false;
}

// core.h states the plan's bound a source.
static_assert(sizeof(gradient::PlanPoint) <= 88, "a point source's record within core.h's bound");

// s's record as the kernel meets it in the picture of columns left ..
// left + width - 1 and rows top .. top + height - 1.
gradient::PlanPoint plan_point(const GradientSource* s, int32_t left, int32_t width, int32_t top, int32_t height) {
    gradient::PlanPoint p;
    p.x = s->x;
    p.y = s->y;
    p.radius = static_cast<double>(s->radius);
    p.scale = static_cast<double>(s->scale);
    p.exponent = static_cast<double>(s->exponent);
    p.power = gradient::power_rule(s->exponent);
    p.bounded = bounded_intensity(p);
    p.plain = p.power == gradient::POWER_ONE && p.scale == 1.0 && p.bounded;
    const double sign = s->mode == BLEND_SUBTRACT ? -1.0 : 1.0;
    p.red = sign * static_cast<double>(s->red);
    p.green = sign * static_cast<double>(s->green);
    p.blue = sign * static_cast<double>(s->blue);
    p.table = nullptr;
    const GradientBox box = gradient::reach_box(s, width, height, left, top);
    if (gradient::box_is_empty(box)) {
        p.first_row = p.first_column = INT32_MAX;
        p.last_row = p.last_column = INT32_MIN;
    } else {
        p.first_row = top + box.top;
        p.last_row = p.first_row + (box.height - 1);
        p.first_column = left + box.left;
        p.last_column = p.first_column + (box.width - 1);
    }
    return p;
}

// Room for n values of type T at offset *used of one allocation, rounded up
// to T's alignment (every T here has an alignment of at most 8). In 64 bits,
// where n below 2^33 and sizes below 2^7 cannot overflow, so that a size
// beyond a 32-bit platform's memory is seen as such.
template <class T>
uint64_t reserve(uint64_t* used, uint64_t n) {
    const uint64_t at = (*used + 7u) & ~static_cast<uint64_t>(7u);
    *used = at + n * sizeof(T);
    return at;
}

}  // namespace

namespace gradient {

bool plan_picture(const GradientSourceList* list, int32_t left, int32_t width, int32_t top, int32_t height,
                  PicturePlan* plan, bool fill_tables) {
    *plan = PicturePlan{left,    width,   top,     height,  {0, 0, 0}, nullptr, 0,       nullptr, nullptr,
                        nullptr, nullptr, 0,       nullptr, nullptr,   nullptr, 0,       0};
    // One walk counts what each kind needs, a second fills it in.
    int32_t horizontal = 0;
    int32_t vertical = 0;
    int32_t points = 0;
    int32_t visits = 0;
    for (const GradientSource* s = list->head; visits < list->count && s != nullptr; s = s->next, ++visits) {
        if (!contributes(s)) {
            continue;
        }
        horizontal += s->kind == SOURCE_HORIZONTAL;
        vertical += s->kind == SOURCE_VERTICAL;
        points += s->kind == SOURCE_POINT;
    }
    uint64_t used = 0;
    const uint64_t points_at = reserve<PlanPoint>(&used, static_cast<uint64_t>(points));
    const uint64_t horizontal_at = reserve<const GradientSource*>(&used, static_cast<uint64_t>(horizontal));
    const size_t column_values = vertical > 0 ? static_cast<size_t>(width) + chunk_padding : 0;
    const uint64_t columns_at = reserve<int32_t>(&used, 3 * static_cast<uint64_t>(column_values));
    if (used > static_cast<uint64_t>(PTRDIFF_MAX) ||
        (used > 0 && (plan->memory = std::malloc(static_cast<size_t>(used))) == nullptr)) {
        refuse_as(GRADIENT_REFUSED_MEMORY, "memory for the plan of %d x %d pixels could not be had", width, height);
        return false;
    }
    auto* bytes = static_cast<unsigned char*>(plan->memory);
    auto* point_records = reinterpret_cast<PlanPoint*>(bytes + points_at);
    auto* horizontal_sources = reinterpret_cast<const GradientSource**>(bytes + horizontal_at);
    int32_t* columns = reinterpret_cast<int32_t*>(bytes + columns_at);
    if (column_values > 0) {
        std::memset(columns, 0, 3 * column_values * sizeof(int32_t));
        plan->column_red = columns;
        plan->column_green = columns + column_values;
        plan->column_blue = columns + 2 * column_values;
    }

    // Plain point sources from the front, the others from the back, so that
    // the kernel gives each kind a loop of its own; the order of the
    // contributions does not change a wrapping sum.
    int32_t plain_placed = 0;
    int32_t others_placed = points;
    visits = 0;
    for (const GradientSource* s = list->head; visits < list->count && s != nullptr; s = s->next, ++visits) {
        if (is_uniform(s)) {
            add_source_at(s, source_distance(0, 0, s), plan->uniform);
        } else if (!contributes(s)) {
            continue;
        } else if (s->kind == SOURCE_HORIZONTAL) {
            horizontal_sources[plan->horizontal_count++] = s;
        } else if (s->kind == SOURCE_VERTICAL) {
            for (int32_t i = 0; i < width; ++i) {
                int32_t at[3] = {columns[i], columns[column_values + i], columns[2 * column_values + i]};
                add_source_at(s, source_distance(left + i, 0, s), at);
                columns[i] = at[0];
                columns[column_values + i] = at[1];
                columns[2 * column_values + i] = at[2];
            }
        } else {
            const PlanPoint p = plan_point(s, left, width, top, height);
            point_records[p.plain ? plain_placed++ : --others_placed] = p;
        }
    }
    plan->horizontal = horizontal_sources;
    plan->points = point_records;
    plan->point_count = points;
    plan_mirror_tables(plan, point_records, top, height);
    if (fill_tables) {
        fill_mirror_tables(*plan);
    }
    return true;
}

void release_plan(PicturePlan* plan) {
    release_mirror_tables(plan);
    std::free(plan->memory);
    plan->memory = nullptr;
}

}  // namespace gradient
