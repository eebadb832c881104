// The tables of point sources' intensities: which sources get one, and
// their making by the vector path in use.
#include "mirror_tables.h"

#include "chunk_output.h"
#include "law.h"
#include "source_reach.h"
#include "vector_paths.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif
#ifdef __linux__
#include <sys/mman.h>
#endif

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

// Table memory kept between plans, newest last: a fresh block's pages are
// mapped in by their first writes, which cost as much as a good part of the
// rendering; a kept block's are there already. Each block starts with its
// size.
constexpr int most_kept = 4;
constexpr uint64_t block_header = 64;
struct KeptBlocks {
    unsigned char* blocks[most_kept];
    int count;
    uint64_t bytes;
};
KeptBlocks kept_blocks{};
#ifdef _WIN32
SRWLOCK kept_guard = SRWLOCK_INIT;
void lock_kept() { AcquireSRWLockExclusive(&kept_guard); }
void unlock_kept() { ReleaseSRWLockExclusive(&kept_guard); }
#else
pthread_mutex_t kept_guard = PTHREAD_MUTEX_INITIALIZER;
void lock_kept() { pthread_mutex_lock(&kept_guard); }
void unlock_kept() { pthread_mutex_unlock(&kept_guard); }
#endif

uint64_t block_size(const unsigned char* block) {
    uint64_t bytes = 0;
    std::memcpy(&bytes, block, sizeof bytes);
    return bytes;
}

// A new block of bytes bytes after its header. Where the system maps memory
// in huge pages on request (Linux), a large block is mapped on its own,
// aligned to one, and asks for them: its first writes then fault in a page
// of 2 MiB at a time instead of 512 of 4 KiB, each of which costs
// microseconds, a lot beside the work of the values written there.
#ifdef __linux__
constexpr uint64_t huge_page = uint64_t{2} << 20;
constexpr uint64_t mapped_from = uint64_t{256} << 10;
#endif

unsigned char* new_block(uint64_t bytes) {
    if (bytes + block_header + (uint64_t{4} << 20) > static_cast<uint64_t>(SIZE_MAX)) {
        return nullptr;
    }
    unsigned char* block = nullptr;
#ifdef __linux__
    if (bytes + block_header >= mapped_from) {
        bytes = (bytes + block_header + huge_page - 1) / huge_page * huge_page - block_header;
        const size_t whole = static_cast<size_t>(bytes + block_header);
        void* mapped = mmap(nullptr, whole + huge_page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) {
            return nullptr;
        }
        auto* start = static_cast<unsigned char*>(mapped);
        const size_t before = (huge_page - reinterpret_cast<uintptr_t>(start) % huge_page) % huge_page;
        if (before > 0) {
            munmap(start, before);
        }
        munmap(start + before + whole, huge_page - before);
        block = start + before;
        madvise(block, whole, MADV_HUGEPAGE);
        std::memcpy(block, &bytes, sizeof bytes);
        return block;
    }
#endif
    block = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(bytes + block_header)));
    if (block != nullptr) {
        std::memcpy(block, &bytes, sizeof bytes);
    }
    return block;
}

void free_block(unsigned char* block) {
#ifdef __linux__
    const uint64_t bytes = block_size(block);
    if (bytes + block_header >= mapped_from) {
        munmap(block, static_cast<size_t>(bytes + block_header));
        return;
    }
#endif
    std::free(block);
}

// A block of at least bytes usable bytes after its header: the smallest
// kept one that is large enough, or a new one (null without memory).
unsigned char* take_block(uint64_t bytes) {
    lock_kept();
    int best = -1;
    for (int k = 0; k < kept_blocks.count; ++k) {
        const uint64_t size = block_size(kept_blocks.blocks[k]);
        if (size >= bytes && (best < 0 || size < block_size(kept_blocks.blocks[best]))) {
            best = k;
        }
    }
    unsigned char* block = nullptr;
    if (best >= 0) {
        block = kept_blocks.blocks[best];
        kept_blocks.bytes -= block_size(block);
        for (int k = best + 1; k < kept_blocks.count; ++k) {
            kept_blocks.blocks[k - 1] = kept_blocks.blocks[k];
        }
        --kept_blocks.count;
    }
    unlock_kept();
    if (block != nullptr) {
        return block;
    }
    // Sizes rounded up to a sixteenth of their power of two, so that plans
    // of about one size fit each other's blocks.
    uint64_t unit = 64;
    while (unit * 16 < bytes) {
        unit *= 2;
    }
    return new_block((bytes + unit - 1) / unit * unit);
}

// Keeps block for later plans, the oldest kept ones freed to make room, or
// frees it when it alone is beyond the bound.
void give_block(unsigned char* block) {
    const uint64_t bytes = block_size(block);
    if (bytes > gradient::kept_table_bytes) {
        free_block(block);
        return;
    }
    lock_kept();
    while (kept_blocks.count > 0 &&
           (kept_blocks.count == most_kept || kept_blocks.bytes + bytes > gradient::kept_table_bytes)) {
        unsigned char* oldest = kept_blocks.blocks[0];
        kept_blocks.bytes -= block_size(oldest);
        free_block(oldest);
        for (int k = 1; k < kept_blocks.count; ++k) {
            kept_blocks.blocks[k - 1] = kept_blocks.blocks[k];
        }
        --kept_blocks.count;
    }
    kept_blocks.blocks[kept_blocks.count++] = block;
    kept_blocks.bytes += bytes;
    unlock_kept();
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

// Whether a source of p's shape counts at offsets (a, b), by the law's own
// distance and range test.
bool counts_at_offset(const gradient::PlanPoint& p, int64_t a, int64_t b) {
    GradientSource at_origin{};
    at_origin.kind = SOURCE_POINT;
    at_origin.mode = BLEND_ADD;
    at_origin.radius = static_cast<int32_t>(p.radius);
    return gradient::counts_at(&at_origin,
                               gradient::source_distance(static_cast<int32_t>(a), static_cast<int32_t>(b), &at_origin));
}

// The largest |dx| from 0 to most at which a source of p's shape counts on
// row |dy| = b (b at most its radius, where it counts at dx = 0). The
// distance never falls as |dx| grows (law.h), so the offsets where it
// counts are those up to one: found from the real circle's, a step or two
// away where rounding moves it.
int64_t row_reach(const gradient::PlanPoint& p, int64_t b, int64_t most) {
    const double room = p.radius * p.radius - static_cast<double>(b) * static_cast<double>(b);
    int64_t a = smaller(most, room > 0.0 ? static_cast<int64_t>(std::sqrt(room)) : 0);
    if (counts_at_offset(p, a, b)) {
        while (a < most && counts_at_offset(p, a + 1, b)) {
            ++a;
        }
    } else {
        while (a > 0 && !counts_at_offset(p, a, b)) {
            --a;
        }
    }
    return a;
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
    unsigned char* block = take_block(records_bytes + used + 63);
    if (block == nullptr) {
        return;
    }
    plan->table_memory = block;
    unsigned char* memory = block + block_header;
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
        give_block(static_cast<unsigned char*>(plan->table_memory));
    }
    plan->table_memory = nullptr;
    plan->table_fills = nullptr;
    plan->table_fill_count = 0;
    plan->table_pieces = 0;
}

}  // namespace gradient
