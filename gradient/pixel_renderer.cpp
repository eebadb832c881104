// The pixel renderer: every pixel is the clamped sum of the truncated
// contributions of the sources that reach it, written as ARGB8888 into a
// buffer of the caller's.
//
// A source's distance depends on the pixel's column and row only for point
// sources. The others are computed once where their distance is one value:
// constant sources (and unlisted kinds) once per call, horizontal ones once
// per row, vertical ones once per column, each by the law's scalar steps; the
// point sources go through the vector kernel of the path in use
// (simd_path.h). Contributions are integers summed with wrapping, so the
// order in which they are added does not change a sum.
#include "core.h"
#include "kernel_parts.h"
#include "pixel_rows.h"
#include "simd_path.h"

#include <emmintrin.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// a - b as 32-bit two's complement, without signed overflow.
int32_t wrapping_difference(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

int32_t wrapping_sum(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// The magnitude as a single-precision value. Taken on the float, it turns
// INT32_MIN into 2^31 rather than leaving it negative, where it would reach
// every pixel; every other value converts as its integer magnitude would.
float magnitude(int32_t value) { return std::fabs(static_cast<float>(value)); }

gradient::PowerRule power_rule(float exponent) {
    // Exponent 1, the common one, is recognised by its bits.
    uint32_t bits;
    std::memcpy(&bits, &exponent, sizeof bits);
    if (bits == 0x3f800000u) {
        return gradient::POWER_ONE;
    }
    if (exponent == 2.0f) {
        return gradient::POWER_TWO;
    }
    if (exponent == 0.0f) {
        return gradient::POWER_ZERO;
    }
    return gradient::POWER_LIBRARY;
}

double power_of(float distance, float exponent) {
    const auto d = static_cast<double>(distance);
    switch (power_rule(exponent)) {
    case gradient::POWER_ONE:
        return d;
    case gradient::POWER_TWO:
        return d * d;
    case gradient::POWER_ZERO:
        return 1.0;
    default:
        return std::pow(d, static_cast<double>(exponent));
    }
}

// Whether the source can contribute anywhere: a mode other than adding and
// subtracting changes nothing, and a radius of 0 never counts.
bool contributes(const GradientSource* source) {
    return static_cast<uint32_t>(source->mode) <= BLEND_SUBTRACT && source->radius != 0;
}

}  // namespace

namespace gradient {

bool valid_picture(const GradientSourceList* list, const uint32_t* pixels, int32_t width, int32_t height,
                   int32_t stride, int32_t left, int32_t top) {
    if (list == nullptr || pixels == nullptr || width < 1 || height < 1) {
        return false;
    }
    if (stride < 0 || stride / 4 < width || stride % 4 != 0) {
        return false;
    }
    if (static_cast<int64_t>(left) + width > INT32_MAX || static_cast<int64_t>(top) + height > INT32_MAX) {
        return false;
    }
    // The extent in bytes, in 64 bits where it cannot overflow (below 2^63),
    // against what a pointer difference can hold.
    const uint64_t extent = static_cast<uint64_t>(height - 1) * static_cast<uint64_t>(stride) +
                            4u * static_cast<uint64_t>(width);
    return extent <= static_cast<uint64_t>(PTRDIFF_MAX);
}

int32_t contribution(double product) {
    if (product > -2147483649.0 && product < 2147483648.0) {  // NaN fails
        return static_cast<int32_t>(product);
    }
    if (product >= -9223372036854775808.0 && product < 9223372036854775808.0) {
        const auto low_bits = static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(product)));
        return static_cast<int32_t>(low_bits);
    }
    return 0;
}

void add_source_at(const GradientSource* source, float distance, int32_t sums[3]) {
    // The range test is exact: both sides in double.
    if (!contributes(source) || !(static_cast<double>(source->radius) >= static_cast<double>(distance))) {
        return;
    }
    const float falloff = source_falloff(distance, source->scale, source->exponent);
    double intensity = 1.0 - static_cast<double>(falloff) / static_cast<double>(source->radius);
    if (source->mode == BLEND_SUBTRACT) {
        intensity = -intensity;
    }
    sums[0] = wrapping_sum(sums[0], contribution(intensity * static_cast<double>(source->red)));
    sums[1] = wrapping_sum(sums[1], contribution(intensity * static_cast<double>(source->green)));
    sums[2] = wrapping_sum(sums[2], contribution(intensity * static_cast<double>(source->blue)));
}

// The helpers below take each distance from source_distance, the law's own,
// at a pixel of the picture, the row or the column where it is one value.

void uniform_sums(const GradientSource* head, int32_t visits, int32_t sums[3]) {
    sums[0] = sums[1] = sums[2] = 0;
    const GradientSource* source = head;
    for (int32_t left = visits; left != 0; --left, source = source->next) {
        if (source->kind != SOURCE_POINT && source->kind != SOURCE_HORIZONTAL && source->kind != SOURCE_VERTICAL) {
            add_source_at(source, source_distance(0, 0, source), sums);
        }
    }
}

void add_row_sums(const GradientSource* head, int32_t visits, int32_t y, int32_t sums[3]) {
    const GradientSource* source = head;
    for (int32_t left = visits; left != 0; --left, source = source->next) {
        if (source->kind == SOURCE_HORIZONTAL) {
            add_source_at(source, source_distance(0, y, source), sums);
        }
    }
}

void column_sums(const GradientSource* head, int32_t visits, int32_t left, int32_t count, ChunkSums* sums) {
    for (int i = 0; i < chunk_capacity; ++i) {
        sums->red[i] = sums->green[i] = sums->blue[i] = 0;
    }
    const GradientSource* source = head;
    for (int32_t remaining = visits; remaining != 0; --remaining, source = source->next) {
        if (source->kind != SOURCE_VERTICAL || !contributes(source)) {
            continue;
        }
        for (int32_t i = 0; i < count; ++i) {
            int32_t at[3] = {sums->red[i], sums->green[i], sums->blue[i]};
            add_source_at(source, source_distance(left + i, 0, source), at);
            sums->red[i] = at[0];
            sums->green[i] = at[1];
            sums->blue[i] = at[2];
        }
    }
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
bool bounded_intensity(const RowPoint& p) {
    if (p.power == POWER_ONE) {
        return p.scale >= 0.0 && p.scale <= 1.0;
    }
    if (p.power == POWER_ZERO) {
        const auto falloff = static_cast<double>(static_cast<float>(p.scale * 1.0));
        return std::fabs(1.0 - falloff / p.radius) <= 1.0;
    }
    return false;
}

// Which point sources need the kernel on a row, and in a chunk of columns.
//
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
int prepare_row_points(const GradientSource** cursor, int32_t* remaining, int32_t y, int32_t left, int32_t count,
                       RowPoint* points, int capacity) {
    int n = 0;
    const GradientSource* source = *cursor;
    while (*remaining > 0 && n < capacity) {
        const GradientSource* s = source;
        source = source->next;
        --*remaining;
        if (s->kind != SOURCE_POINT || !contributes(s)) {
            continue;
        }
        const auto radius = static_cast<double>(s->radius);
        const float dy = static_cast<float>(wrapping_difference(s->y, y));
        if (static_cast<double>(std::fabs(dy)) > radius) {
            continue;
        }
        const int64_t first = static_cast<int64_t>(s->x) - left;
        const int64_t last = static_cast<int64_t>(s->x) - (static_cast<int64_t>(left) + count - 1);
        const bool unwrapped = first <= INT32_MAX && last >= INT32_MIN;
        if (unwrapped && (last > 0 || first < 0)) {
            const float near = std::fmin(std::fabs(static_cast<float>(first)), std::fabs(static_cast<float>(last)));
            if (static_cast<double>(near) > radius) {
                continue;
            }
        }
        RowPoint& p = points[n++];
        p.x = s->x;
        p.dy_squared = static_cast<double>(dy) * static_cast<double>(dy);
        p.radius = radius;
        p.scale = static_cast<double>(s->scale);
        p.exponent = static_cast<double>(s->exponent);
        p.power = power_rule(s->exponent);
        p.bounded = bounded_intensity(p);
        const double sign = s->mode == BLEND_SUBTRACT ? -1.0 : 1.0;
        p.red = sign * static_cast<double>(s->red);
        p.green = sign * static_cast<double>(s->green);
        p.blue = sign * static_cast<double>(s->blue);
    }
    *cursor = source;
    return n;
}

// Four pixels at a time: the saturating packs, to signed 16 bits and then to
// unsigned 8 bits, together clamp each 32-bit sum to 0-255; the bytes are
// then interleaved as blue, green, red and 0xFF, the little-endian order of
// an ARGB8888 word.
void pack_pixels(const ChunkSums& sums, int count, uint32_t* out) {
    const __m128i opaque = _mm_set1_epi8(static_cast<char>(0xFF));
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i red = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums.red + i));
        const __m128i green = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums.green + i));
        const __m128i blue = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums.blue + i));
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(red, green), _mm_packs_epi32(blue, blue));
        const __m128i blue_green = _mm_unpacklo_epi8(_mm_srli_si128(bytes, 8), _mm_srli_si128(bytes, 4));
        const __m128i red_opaque = _mm_unpacklo_epi8(bytes, opaque);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi16(blue_green, red_opaque));
    }
    for (; i < count; ++i) {
        auto clamp = [](int32_t v) { return static_cast<uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); };
        out[i] = 0xFF000000u | clamp(sums.red[i]) << 16 | clamp(sums.green[i]) << 8 | clamp(sums.blue[i]);
    }
}

int32_t visited_sources(const GradientSourceList* list) {
    int32_t visits = 0;
    for (const GradientSource* s = list->head; visits < list->count && s != nullptr; s = s->next) {
        ++visits;
    }
    return visits;
}

void render_rows(const GradientSourceList* list, int32_t left, int32_t top, int32_t width, int32_t height,
                 unsigned char* pixels, ptrdiff_t stride) {
    Block block{list->head, visited_sources(list), left, top, width, height, pixels, stride, {0, 0, 0}};
    uniform_sums(block.head, block.visits, block.uniform);
    render_block(block);
}

}  // namespace gradient

float source_distance(int32_t px, int32_t py, const GradientSource* source) {
    switch (source->kind) {
    case SOURCE_CONSTANT:
        return magnitude(source->x);
    case SOURCE_POINT: {
        // dx and dy as 32-bit differences in single precision; squares, sum
        // and root in double; the root rounded to single.
        const auto dx = static_cast<double>(static_cast<float>(wrapping_difference(source->x, px)));
        const auto dy = static_cast<double>(static_cast<float>(wrapping_difference(source->y, py)));
        return static_cast<float>(std::sqrt(dx * dx + dy * dy));
    }
    case SOURCE_HORIZONTAL:
        return magnitude(wrapping_difference(source->y, py));
    case SOURCE_VERTICAL:
        return magnitude(wrapping_difference(source->x, px));
    default:
        return 0.0f;
    }
}

float source_falloff(float distance, float scale, float exponent) {
    return static_cast<float>(static_cast<double>(scale) * power_of(distance, exponent));
}

int32_t gradient_render_region(const GradientSourceList* list, uint32_t* pixels, int32_t width, int32_t height,
                               int32_t stride, int32_t left, int32_t top) {
    if (!gradient::valid_picture(list, pixels, width, height, stride, left, top)) {
        return -1;
    }
    gradient::render_rows(list, left, top, width, height, reinterpret_cast<unsigned char*>(pixels), stride);
    return 0;
}

int32_t gradient_render_pixels(const GradientSourceList* list, uint32_t* pixels, int32_t width, int32_t height,
                               int32_t stride) {
    return gradient_render_region(list, pixels, width, height, stride, 0, 0);
}
