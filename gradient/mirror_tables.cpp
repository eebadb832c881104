// The tables of point sources' intensities: which sources get one, and
// their making by the vector path in use.
#include "mirror_tables.h"

#include "chunk_output.h"
#include "kept_memory.h"
#include "law.h"
#include "source_reach.h"
#include "vector_paths.h"

#include <cmath>
#include <cstdlib>
#include <cstring>


namespace {

// The bound that core.h states, in its figures.
constexpr uint64_t budget_per_pixel = 16;
constexpr uint64_t most_budget = uint64_t{64} << 20;
static_assert(budget_per_pixel == 16 && most_budget == uint64_t{64} << 20,
              "core.h states the tables' bound as 16 bytes a pixel and 64 MiB");
// A radius below this converts exactly, and every offset beyond it to a
// float at least this (mirror_tables.h).
constexpr double exact_below = 16777216.0;
// Sources are grouped into at most this many shapes; the plan looks at
// each source once against each shape so far.
constexpr int most_shapes = 32;
// A table's rows, dx from 0 on, are a multiple of this many values (a
// cache line of doubles, and a vector's width on every path).
constexpr int64_t row_unit = 8;

// The values of a table's row of reach reach: dx from 0 to reach +
// chunk_padding at least.
int64_t row_values(int64_t reach) {
    return (reach + 1 + gradient::chunk_padding + row_unit - 1) / row_unit * row_unit;
}

// A piece of a table to fill holds about this many values: enough that
// taking it costs little beside its roots and divisions, few enough that
// the threads of a picture share a table evenly.
constexpr int64_t piece_values = 16384;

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

// A record of p's place and shape, for the reach's questions.
GradientSource as_source(const gradient::PlanPoint& p) {
    GradientSource source{};
    source.kind = SOURCE_POINT;
    source.mode = BLEND_ADD;
    source.x = p.x;
    source.y = p.y;
    source.radius = static_cast<int32_t>(p.radius);
    return source;
}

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
    // The box of the picture that it reaches, in its plan record; no
    // difference wraps, so the box's far column and row hold its largest
    // offsets.
    if (p.first_row > p.last_row) {
        return false;
    }
    const int64_t left = p.first_column;
    const int64_t right = p.last_column;
    const int64_t top = p.first_row;
    const int64_t bottom = p.last_row;
    *reach = larger(magnitude(p.x - left), magnitude(p.x - right));
    *rows = larger(magnitude(p.y - top), magnitude(p.y - bottom)) + 1;
    *pixels = static_cast<double>(right - left + 1) * static_cast<double>(bottom - top + 1);
    return true;
}

// The largest |dx| from 0 to most at which a source of p's shape counts on
// row |dy| = b (b at most its radius, where it counts at dx = 0).
int64_t row_reach(const gradient::PlanPoint& p, int64_t b, int64_t most) {
    const GradientSource source = as_source(p);
    return smaller(most, gradient::point_row_reach(&source, b));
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
            shape.bytes =
                static_cast<uint64_t>(row_values(shape.reach)) * static_cast<uint64_t>(shape.rows) * sizeof(double);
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

    // One block: the records, the fills, the rows, then each table's values
    // from a cache line's start. The values' room is that of whole rows of
    // the shape's reach; only the rows' own lengths are written, and pages
    // never written are never mapped in.
    uint64_t row_count = 0;
    for (int s = 0; s < shape_count; ++s) {
        row_count += shapes[s].taken ? static_cast<uint64_t>(shapes[s].rows) : 0;
    }
    const uint64_t records_bytes =
        (taken * (sizeof(MirrorTable) + sizeof(TableFill)) + row_count * sizeof(TableRow) + 63) / 64 * 64;
    unsigned char* block = gradient::take_block(records_bytes + used + 63);
    if (block == nullptr) {
        return;
    }
    plan->table_memory = block;
    unsigned char* memory = block + gradient::kept_block_header;
    auto* records = reinterpret_cast<MirrorTable*>(memory);
    auto* fills = reinterpret_cast<TableFill*>(memory + taken * sizeof(MirrorTable));
    auto* table_rows = reinterpret_cast<TableRow*>(memory + taken * (sizeof(MirrorTable) + sizeof(TableFill)));
    unsigned char* bytes = memory + records_bytes;
    bytes += (64 - reinterpret_cast<uintptr_t>(bytes) % 64) % 64;
    auto* values = reinterpret_cast<double*>(bytes);
    int made = 0;
    int32_t pieces = 0;
    for (int s = 0; s < shape_count; ++s) {
        const Shape& shape = shapes[s];
        if (!shape.taken) {
            continue;
        }
        const PlanPoint& first = points[shape.first];
        const auto rows = static_cast<int32_t>(shape.rows);
        int64_t reach = shape.reach;
        for (int32_t b = 0; b < rows; ++b) {
            // Rows of a table are as long as its row 0 at most (the reach
            // falls as |dy| grows).
            reach = row_reach(first, b, reach);
            const int64_t length = row_values(reach);
            table_rows[b] = TableRow{values, static_cast<int32_t>(reach)};
            values += length;
        }
        const int64_t widest = row_values(table_rows[0].reach);
        const auto piece_rows = static_cast<int32_t>(larger(1, smaller(rows, piece_values / widest)));
        fills[made] = TableFill{&first, table_rows, rows, piece_rows, pieces};
        pieces += (rows + piece_rows - 1) / piece_rows;
        MirrorTable* table = &records[made++];
        *table = MirrorTable{table_rows, rows};
        table_rows += rows;
        for (int32_t k = shape.first; k < plan->point_count; ++k) {
            int64_t need_reach = 0;
            int64_t need_rows = 0;
            double pixels = 0;
            if (same_shape(points[k], first) &&
                table_need(points[k], first_column, last_column, first_row, last_row, &need_reach, &need_rows,
                           &pixels)) {
                points[k].table = table;
            }
        }
    }
    plan->table_fills = fills;
    plan->table_fill_count = made;
    plan->table_pieces = pieces;
}

void fill_mirror_table_piece(const PicturePlan& plan, int32_t piece) {
    int32_t f = 0;
    while (f + 1 < plan.table_fill_count && plan.table_fills[f + 1].first_piece <= piece) {
        ++f;
    }
    const TableFill& fill = plan.table_fills[f];
    const int32_t first = (piece - fill.first_piece) * fill.piece_rows;
    const int32_t end = fill.row_count - first < fill.piece_rows ? fill.row_count : first + fill.piece_rows;
    const FillTable fill_table = path_kernels().fill_table;
    for (int32_t b = first; b < end; ++b) {
        const TableRow& row = fill.rows[b];
        const auto length = static_cast<int32_t>(row_values(row.reach));
        fill_table(*fill.shape, b, 1, length, row.values, 0);
    }
}

void fill_mirror_tables(const PicturePlan& plan) {
    for (int32_t piece = 0; piece < plan.table_pieces; ++piece) {
        fill_mirror_table_piece(plan, piece);
    }
}

void release_mirror_tables(PicturePlan* plan) {
    if (plan->table_memory != nullptr) {
        gradient::give_block(static_cast<unsigned char*>(plan->table_memory));
    }
    plan->table_memory = nullptr;
    plan->table_fills = nullptr;
    plan->table_fill_count = 0;
    plan->table_pieces = 0;
}

}  // namespace gradient
