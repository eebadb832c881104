// The tables of point sources' intensities: which sources get one, and
// their making by the vector path in use.
#include "mirror_tables.h"

#include "chunk_output.h"
#include "source_reach.h"
#include "vector_paths.h"

#include <cstdlib>
#include <cstring>

namespace {

// The bound that core.h states.
constexpr uint64_t budget_per_pixel = 16;
constexpr uint64_t most_budget = uint64_t{64} << 20;
// A radius below this converts exactly, and every offset beyond it to a
// float at least this (mirror_tables.h).
constexpr double exact_below = 16777216.0;
// Sources are grouped into at most this many shapes; the plan looks at
// each source once against each shape so far.
constexpr int most_shapes = 32;
// A table's half rows, dx from 0 on, are a multiple of this many values (a
// cache line of doubles, and a vector's width on every path).
constexpr int64_t row_unit = 8;

// The values of a half row of a table of reach reach: dx from 0 to reach +
// chunk_padding at least.
int64_t half_row(int64_t reach) {
    return (reach + 1 + gradient::chunk_padding + row_unit - 1) / row_unit * row_unit;
}

int64_t magnitude(int64_t v) { return v < 0 ? -v : v; }
int64_t smaller(int64_t a, int64_t b) { return a < b ? a : b; }
int64_t larger(int64_t a, int64_t b) { return a > b ? a : b; }

bool same_shape(const gradient::PlanPoint& a, const gradient::PlanPoint& b) {
    return a.power == b.power && std::memcmp(&a.radius, &b.radius, sizeof a.radius) == 0 &&
           std::memcmp(&a.scale, &b.scale, sizeof a.scale) == 0 &&
           std::memcmp(&a.exponent, &b.exponent, sizeof a.exponent) == 0;
}

// The sources of one shape that may have a table, and what it would cost.
struct Shape {
    int32_t first;      // the first source's index among the plan's points
    int64_t reach;      // the largest |dx| needed, at most the radius
    int64_t rows;       // |dy| from 0 to rows - 1
    double pixels;      // the pixels their reaches cover in the picture
    uint64_t bytes;     // the table's size
    bool taken;
};

// What a source needs of a table over the picture's columns first_column ..
// last_column and rows first_row .. last_row: false when it cannot have one
// or reaches no pixel there.
bool table_need(const gradient::PlanPoint& p, int64_t first_column, int64_t last_column, int64_t first_row,
                int64_t last_row, int64_t* reach, int64_t* rows, double* pixels) {
    if (!(p.radius > 0.0 && p.radius < exact_below)) {
        return false;
    }
    // The law's differences are p.x - column and p.y - row; none may wrap,
    // nor be INT32_MIN.
    if (p.x - first_column > INT32_MAX || p.x - last_column <= INT32_MIN || p.y - first_row > INT32_MAX ||
        p.y - last_row <= INT32_MIN) {
        return false;
    }
    const int64_t radius = gradient::offset_reach(static_cast<int32_t>(p.radius));
    const int64_t left = larger(first_column, p.x - radius);
    const int64_t right = smaller(last_column, p.x + radius);
    const int64_t top = larger(first_row, p.y - radius);
    const int64_t bottom = smaller(last_row, p.y + radius);
    if (left > right || top > bottom) {
        return false;
    }
    *reach = smaller(radius, larger(magnitude(p.x - first_column), magnitude(p.x - last_column)));
    *rows = smaller(radius, larger(magnitude(p.y - first_row), magnitude(p.y - last_row))) + 1;
    *pixels = static_cast<double>(right - left + 1) * static_cast<double>(bottom - top + 1);
    return true;
}

}  // namespace

namespace gradient {

uint64_t mirror_table_budget(uint64_t pixels) {
    return pixels < most_budget / budget_per_pixel ? pixels * budget_per_pixel : most_budget;
}

void plan_mirror_tables(PicturePlan* plan, PlanPoint* points, int32_t top, int32_t height) {
    if (plan->point_count == 0 || height < 1) {
        return;
    }
    const int64_t first_column = plan->left;
    const int64_t last_column = static_cast<int64_t>(plan->left) + plan->width - 1;
    const int64_t first_row = top;
    const int64_t last_row = static_cast<int64_t>(top) + height - 1;

    // The shapes, in the order their first sources come.
    Shape shapes[most_shapes];
    int shape_count = 0;
    for (int32_t k = 0; k < plan->point_count; ++k) {
        int64_t reach = 0;
        int64_t rows = 0;
        double pixels = 0;
        if (!table_need(points[k], first_column, last_column, first_row, last_row, &reach, &rows, &pixels)) {
            continue;
        }
        int s = 0;
        while (s < shape_count && !same_shape(points[shapes[s].first], points[k])) {
            ++s;
        }
        if (s == shape_count) {
            if (shape_count == most_shapes) {
                continue;
            }
            shapes[shape_count++] = Shape{k, reach, rows, 0.0, 0, false};
        }
        shapes[s].reach = larger(shapes[s].reach, reach);
        shapes[s].rows = larger(shapes[s].rows, rows);
        shapes[s].pixels += pixels;
    }

    // A table entry costs what a pixel computed does; reading it costs a
    // fraction of that. A shape takes a table when its entries are fewer
    // than three quarters of the pixels its sources reach, the most
    // worthwhile first, while the budget lasts.
    const uint64_t budget =
        mirror_table_budget(static_cast<uint64_t>(plan->width) * static_cast<uint64_t>(height));
    uint64_t used = 0;
    int taken = 0;
    for (;;) {
        int best = -1;
        double best_gain = 0;
        for (int s = 0; s < shape_count; ++s) {
            Shape& shape = shapes[s];
            // Both halves, dx = 0 once: a row is 2 * half - 1 values, and
            // one more makes the rows a whole number of units apart.
            const int64_t columns = 2 * half_row(shape.reach);
            shape.bytes = static_cast<uint64_t>(columns) * static_cast<uint64_t>(shape.rows) * sizeof(double);
            const double entries = static_cast<double>(shape.reach + 1) * static_cast<double>(shape.rows);
            const double gain = shape.pixels / entries;
            if (!shape.taken && 4 * entries < 3 * shape.pixels && used + shape.bytes <= budget && gain > best_gain) {
                best = s;
                best_gain = gain;
            }
        }
        if (best < 0) {
            break;
        }
        shapes[best].taken = true;
        used += shapes[best].bytes;
        ++taken;
    }
    if (taken == 0) {
        return;
    }

    // One allocation: the records, then each table from a cache line's start.
    const uint64_t records_bytes = (taken * sizeof(MirrorTable) + 63) / 64 * 64;
    auto* memory = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(records_bytes + used + 63)));
    if (memory == nullptr) {
        return;
    }
    plan->table_memory = memory;
    auto* records = reinterpret_cast<MirrorTable*>(memory);
    unsigned char* values = memory + records_bytes;
    values += (64 - reinterpret_cast<uintptr_t>(values) % 64) % 64;
    const PathKernels& kernels = path_kernels();
    int made = 0;
    for (int s = 0; s < shape_count; ++s) {
        const Shape& shape = shapes[s];
        if (!shape.taken) {
            continue;
        }
        // Each row's value after its right half, never read, is set too.
        const auto half = static_cast<int32_t>(half_row(shape.reach));
        const ptrdiff_t stride = 2 * static_cast<ptrdiff_t>(half);
        double* middle = reinterpret_cast<double*>(values) + half - 1;
        values += shape.bytes;
        kernels.fill_table(points[shape.first], 0, static_cast<int32_t>(shape.rows), half, middle, stride);
        for (int64_t b = 0; b < shape.rows; ++b) {
            middle[b * stride + half] = 0.0;
        }
        MirrorTable* table = &records[made++];
        *table = MirrorTable{middle, static_cast<int32_t>(shape.reach), static_cast<int32_t>(shape.rows), stride};
        for (int32_t k = shape.first; k < plan->point_count; ++k) {
            int64_t reach = 0;
            int64_t rows = 0;
            double pixels = 0;
            if (same_shape(points[k], points[shape.first]) &&
                table_need(points[k], first_column, last_column, first_row, last_row, &reach, &rows, &pixels)) {
                points[k].table = table;
            }
        }
    }
}

}  // namespace gradient
