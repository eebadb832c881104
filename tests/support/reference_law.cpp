/*
 * Computes the law's picture directly from the caller's arguments. Each source is first normalised
 * into a record. Every pixel of the region then sums each record's truncated channel amounts in 64
 * bits, wrapping to 32 bits only at the end, and the region picture clamps those sums to 0-255.
 * Sources can also be sent through a real list to read back what it stores, and source arguments
 * can be compared and printed for test messages.
 */
#include "reference_law.h"

#include <cmath>

namespace {

constexpr int64_t two_to_31 = int64_t{1} << 31;
constexpr int64_t two_to_32 = int64_t{1} << 32;

// The 32-bit two's complement value of v.
int64_t wrap32(int64_t v) {
    // In C++ the % of a negative number is negative, so the remainder is moved into 0 to 2^32
    // before its top half is folded down; wrap32(2^31) is -2^31, and wrap32(-1) stays -1.
    int64_t r = v % two_to_32;
    if (r < 0) {
        r += two_to_32;
    }
    return r >= two_to_31 ? r - two_to_32 : r;
}

struct Record {
    SourceArgs given;
    int64_t x;
    int64_t radius;
};

Record normalised(const SourceArgs& given) {
    // Only the size of the radius matters, so a negative radius is made positive, in 64 bits so
    // that negating -2^31 does not overflow.
    Record record{given, given.x, given.radius < 0 ? -int64_t{given.radius} : int64_t{given.radius}};
    if (record.radius == two_to_31) {
        record.radius = given.radius;  // no 32-bit magnitude: kept, never counts
    }
    if (given.kind == SOURCE_CONSTANT) {
        // For a constant source, x is its level: an x from 0 to 100 gives a distance of 100 - x,
        // any other x gives 100, and the radius is 100. With x = 40 the distance is 60, so with
        // exponent and scale 1 a white 255 adds 102 to each channel.
        const int64_t remainder = 100 - int64_t{given.x};
        record.x = (remainder >= 0 && remainder <= 100) ? remainder : 100;
        record.radius = 100;
    }
    return record;
}

float distance_of(const Record& r, int px, int py) {
    switch (r.given.kind) {
    case SOURCE_CONSTANT:
        return static_cast<float>(std::llabs(r.x));
    case SOURCE_POINT: {
        // Each difference wraps to 32 bits and passes through float before it is squared in
        // double, so differences beyond 2^24 are rounded to float steps.
        const double dx = static_cast<double>(static_cast<float>(wrap32(r.x - px)));
        const double dy = static_cast<double>(static_cast<float>(wrap32(int64_t{r.given.y} - py)));
        const double sum = dx * dx + dy * dy;
        return static_cast<float>(std::sqrt(sum));
    }
    case SOURCE_HORIZONTAL:
        return static_cast<float>(std::llabs(wrap32(int64_t{r.given.y} - py)));
    case SOURCE_VERTICAL:
        return static_cast<float>(std::llabs(wrap32(r.x - px)));
    default:
        return 0.0f;
    }
}

// A truncated product as the low 32 bits of its 64-bit truncation; 0 when it
// is not finite or lies beyond 64 bits.
int64_t truncated(double product) {
    if (!std::isfinite(product) || std::fabs(product) >= 9223372036854775808.0) {
        return 0;
    }
    return wrap32(static_cast<int64_t>(product));
}

int clamped(int64_t sum) {
    const int64_t wrapped = wrap32(sum);
    return static_cast<int>(wrapped < 0 ? 0 : (wrapped > 255 ? 255 : wrapped));
}

}  // namespace

bool operator==(const SourceArgs& a, const SourceArgs& b) {
    return a.kind == b.kind && a.mode == b.mode && a.scale == b.scale && a.exponent == b.exponent &&
           a.x == b.x && a.y == b.y && a.red == b.red && a.green == b.green && a.blue == b.blue &&
           a.radius == b.radius;
}

std::ostream& operator<<(std::ostream& out, const SourceArgs& s) {
    return out << "{kind " << s.kind << ", mode " << s.mode << ", scale " << s.scale << ", exponent "
               << s.exponent << ", at (" << s.x << ", " << s.y << "), colour (" << s.red << ", " << s.green
               << ", " << s.blue << "), radius " << s.radius << "}";
}

std::vector<SourceArgs> sources_in(const GradientSourceList* list) {
    std::vector<SourceArgs> sources;
    const GradientSource* s = list->head;
    // The head of the list is its newest record, so each record read is put at the front to give
    // oldest first; the walk stops at count or at a null link, whichever comes first.
    for (int32_t i = 0; i < list->count && s != nullptr; ++i, s = s->next) {
        sources.insert(sources.begin(), SourceArgs{s->kind, s->mode, s->scale, s->exponent, s->x, s->y,
                                                   s->red, s->green, s->blue, s->radius});
    }
    return sources;
}

std::vector<SourceArgs> stored(const std::vector<SourceArgs>& sources) {
    GradientSourceList list;
    source_list_init(&list);
    add_sources(&list, sources);
    std::vector<SourceArgs> records = sources_in(&list);
    source_list_clear(&list);
    return records;
}

void add_sources(GradientSourceList* list, const std::vector<SourceArgs>& sources) {
    scene_list_add(list, sources.data(), sources.size());
}

RgbImage reference_picture(const std::vector<SourceArgs>& sources, int width, int height) {
    return reference_region(sources, width, height, 0, 0);
}

std::vector<int32_t> reference_sums(const std::vector<SourceArgs>& sources, int width, int height, int32_t left,
                                    int32_t top) {
    std::vector<Record> records;
    for (const SourceArgs& given : sources) {
        records.push_back(normalised(given));
    }

    std::vector<int32_t> channel_sums;
    channel_sums.reserve(3 * static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int j = 0; j < height; ++j) {
        const auto py = static_cast<int32_t>(static_cast<int64_t>(top) + j);
        for (int i = 0; i < width; ++i) {
            const auto px = static_cast<int32_t>(static_cast<int64_t>(left) + i);
            int64_t sums[3] = {0, 0, 0};
            for (const Record& r : records) {
                const float d = distance_of(r, px, py);
                // A zero radius never counts, while a distance equal to the radius still does,
                // with intensity 1 - d^exponent*scale/radius.
                if (r.radius == 0 || static_cast<double>(r.radius) < static_cast<double>(d)) {
                    continue;
                }
                const double power = std::pow(static_cast<double>(d), static_cast<double>(r.given.exponent));
                const float falloff = static_cast<float>(power * static_cast<double>(r.given.scale));
                const double quotient = static_cast<double>(falloff) / static_cast<double>(r.radius);
                // A negative scale makes the intensity greater than 1. An exponent above 1 can
                // make d^exponent exceed the radius, which gives a negative intensity and negative
                // amounts.
                const double intensity = 1.0 - quotient;
                const int32_t channels[3] = {r.given.red, r.given.green, r.given.blue};
                for (int c = 0; c < 3; ++c) {
                    const int64_t amount = truncated(intensity * static_cast<double>(channels[c]));
                    // A mode other than add or subtract computes its amounts but adds nothing.
                    if (r.given.mode == BLEND_ADD) {
                        sums[c] += amount;
                    } else if (r.given.mode == BLEND_SUBTRACT) {
                        sums[c] -= amount;
                    }
                }
            }
            for (int64_t sum : sums) {
                channel_sums.push_back(static_cast<int32_t>(wrap32(sum)));
            }
        }
    }
    return channel_sums;
}

RgbImage reference_region(const std::vector<SourceArgs>& sources, int width, int height, int32_t left,
                          int32_t top) {
    const std::vector<int32_t> sums = reference_sums(sources, width, height, left, top);
    RgbImage picture = make_image(width, height);
    for (int j = 0; j < height; ++j) {
        for (int i = 0; i < width; ++i) {
            // The sums hold red, green and blue of each pixel, row by row, so pixel (i, j) starts
            // at 3 * (j * width + i).
            const int32_t* at = &sums[3 * (static_cast<size_t>(j) * width + i)];
            picture.set(i, j, {clamped(at[0]), clamped(at[1]), clamped(at[2])});
        }
    }
    return picture;
}
