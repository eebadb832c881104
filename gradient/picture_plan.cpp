// The plan of a picture, and the row steps that every vector path shares:
// the base of a row, the point sources that may count on it, and the
// writing of a chunk's sums as pixels or into a caller's channel sums.
#include "picture_plan.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

gradient::PlanPoint plan_point(const GradientSource* s) {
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

uint32_t clamped(int32_t v) { return static_cast<uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

uint32_t pixel_of(int32_t red, int32_t green, int32_t blue) {
    return 0xFF000000u | clamped(red) << 16 | clamped(green) << 8 | clamped(blue);
}

// Four pixels at a time: the saturating packs, to signed 16 bits and then to
// unsigned 8 bits, together clamp each 32-bit sum to 0-255; the bytes are
// then interleaved as blue, green, red and 0xFF, the little-endian order of
// an ARGB8888 word.
void pack_pixels(const gradient::ChunkSums& sums, int count, uint32_t* out) {
    int i = 0;
#ifdef __SSE2__
    const __m128i opaque = _mm_set1_epi8(static_cast<char>(0xFF));
    for (; i + 4 <= count; i += 4) {
        const __m128i red = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums.red + i));
        const __m128i green = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums.green + i));
        const __m128i blue = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums.blue + i));
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(red, green), _mm_packs_epi32(blue, blue));
        const __m128i blue_green = _mm_unpacklo_epi8(_mm_srli_si128(bytes, 8), _mm_srli_si128(bytes, 4));
        const __m128i red_opaque = _mm_unpacklo_epi8(bytes, opaque);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi16(blue_green, red_opaque));
    }
#endif
    for (; i < count; ++i) {
        out[i] = pixel_of(sums.red[i], sums.green[i], sums.blue[i]);
    }
}

}  // namespace

namespace gradient {

bool plan_picture(const GradientSourceList* list, int32_t left, int32_t width, PicturePlan* plan) {
    *plan = PicturePlan{left, width, {0, 0, 0}, nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0, nullptr};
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
    if (used > static_cast<uint64_t>(PTRDIFF_MAX)) {
        return false;
    }
    if (used > 0) {
        plan->memory = std::malloc(static_cast<size_t>(used));
        if (plan->memory == nullptr) {
            return false;
        }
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
            const PlanPoint p = plan_point(s);
            point_records[p.plain ? plain_placed++ : --others_placed] = p;
        }
    }
    plan->horizontal = horizontal_sources;
    plan->points = point_records;
    plan->point_count = points;
    return true;
}

void release_plan(PicturePlan* plan) {
    std::free(plan->memory);
    plan->memory = nullptr;
}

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
//   - dy is a float of 24 significant bits, so dy^2 has at most 48 and is
//     exact in double; dx^2 >= 0, and rounding is monotonic, so the rounded
//     sum is at least dy^2. sqrt is correctly rounded, hence monotonic, and
//     sqrt(dy^2) = |dy| exactly; rounding to single is monotonic and |dy| is
//     a float. So d >= |dy|, and likewise d >= |dx|.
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
        ++n;
    }
    *cursor = k;
    return n;
}

void write_chunk(const ChunkSums& sums, int count, const Output& out, int32_t j, int32_t from) {
    unsigned char* row = out.rows + static_cast<ptrdiff_t>(j) * out.stride;
    if (out.kind == OUTPUT_PIXELS) {
        pack_pixels(sums, count, reinterpret_cast<uint32_t*>(row) + from);
        return;
    }
    int32_t* at = reinterpret_cast<int32_t*>(row) + 3 * static_cast<ptrdiff_t>(from);
    if (out.kind == OUTPUT_ADD_SUMS) {
        for (int i = 0; i < count; ++i, at += 3) {
            at[0] = gradient::wrapping_sum(at[0], sums.red[i]);
            at[1] = gradient::wrapping_sum(at[1], sums.green[i]);
            at[2] = gradient::wrapping_sum(at[2], sums.blue[i]);
        }
    } else {
        for (int i = 0; i < count; ++i, at += 3) {
            at[0] = gradient::wrapping_difference(at[0], sums.red[i]);
            at[1] = gradient::wrapping_difference(at[1], sums.green[i]);
            at[2] = gradient::wrapping_difference(at[2], sums.blue[i]);
        }
    }
}

void resolve_rows(const unsigned char* sums, ptrdiff_t sums_stride, int32_t width, int32_t height,
                  unsigned char* pixels, ptrdiff_t stride) {
    for (int32_t j = 0; j < height; ++j) {
        const auto* in = reinterpret_cast<const int32_t*>(sums + j * sums_stride);
        auto* out = reinterpret_cast<uint32_t*>(pixels + j * stride);
        int32_t i = 0;
#ifdef __SSE2__
        // Four pixels' twelve sums at a time, clamped to 0-255 by the
        // saturating packs (as in pack_pixels), then placed in their words.
        for (; i + 4 <= width; i += 4, in += 12) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4));
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 8));
            alignas(16) unsigned char rgb[16];
            _mm_store_si128(reinterpret_cast<__m128i*>(rgb),
                            _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, c)));
            for (int k = 0; k < 4; ++k) {
                out[i + k] = 0xFF000000u | static_cast<uint32_t>(rgb[3 * k]) << 16 |
                             static_cast<uint32_t>(rgb[3 * k + 1]) << 8 | rgb[3 * k + 2];
            }
        }
#endif
        for (; i < width; ++i, in += 3) {
            out[i] = pixel_of(in[0], in[1], in[2]);
        }
    }
}

}  // namespace gradient
