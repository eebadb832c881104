#include "reference_law.h"

#include <cmath>

namespace {

constexpr int64_t two_to_31 = int64_t{1} << 31;
constexpr int64_t two_to_32 = int64_t{1} << 32;

// The 32-bit two's complement value of v.
int64_t wrap32(int64_t v) {
    int64_t r = v % two_to_32;
    if (r < 0) {
        r += two_to_32;
    }
    return r >= two_to_31 ? r - two_to_32 : r;
}

struct Record {
    SourceSpec spec;
    int64_t x;
    int64_t radius;
};

Record normalised(const SourceSpec& spec) {
    Record record{spec, spec.x, spec.radius < 0 ? -int64_t{spec.radius} : int64_t{spec.radius}};
    if (record.radius == two_to_31) {
        record.radius = spec.radius;  // no 32-bit magnitude: kept, never counts
    }
    if (spec.kind == SOURCE_CONSTANT) {
        const int64_t remainder = 100 - int64_t{spec.x};
        record.x = (remainder >= 0 && remainder <= 100) ? remainder : 100;
        record.radius = 100;
    }
    return record;
}

float distance_of(const Record& r, int px, int py) {
    switch (r.spec.kind) {
    case SOURCE_CONSTANT:
        return static_cast<float>(std::llabs(r.x));
    case SOURCE_POINT: {
        const double dx = static_cast<double>(static_cast<float>(wrap32(r.x - px)));
        const double dy = static_cast<double>(static_cast<float>(wrap32(int64_t{r.spec.y} - py)));
        const double sum = dx * dx + dy * dy;
        return static_cast<float>(std::sqrt(sum));
    }
    case SOURCE_HORIZONTAL:
        return static_cast<float>(std::llabs(wrap32(int64_t{r.spec.y} - py)));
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

void add_sources(GradientSourceList* list, const std::vector<SourceSpec>& specs) {
    for (const SourceSpec& s : specs) {
        source_list_add(list, s.kind, s.mode, s.scale, s.exponent, s.x, s.y, s.red, s.green, s.blue,
                        s.radius);
    }
}

RgbImage reference_picture(const std::vector<SourceSpec>& specs, int width, int height) {
    std::vector<Record> records;
    for (const SourceSpec& spec : specs) {
        records.push_back(normalised(spec));
    }

    RgbImage picture = make_image(width, height);
    for (int py = 0; py < height; ++py) {
        for (int px = 0; px < width; ++px) {
            int64_t sums[3] = {0, 0, 0};
            for (const Record& r : records) {
                const float d = distance_of(r, px, py);
                if (r.radius == 0 || static_cast<double>(r.radius) < static_cast<double>(d)) {
                    continue;
                }
                const double power = std::pow(static_cast<double>(d), static_cast<double>(r.spec.exponent));
                const float falloff = static_cast<float>(power * static_cast<double>(r.spec.scale));
                const double quotient = static_cast<double>(falloff) / static_cast<double>(r.radius);
                const double intensity = 1.0 - quotient;
                const int32_t channels[3] = {r.spec.red, r.spec.green, r.spec.blue};
                for (int c = 0; c < 3; ++c) {
                    const int64_t amount = truncated(intensity * static_cast<double>(channels[c]));
                    if (r.spec.mode == BLEND_ADD) {
                        sums[c] += amount;
                    } else if (r.spec.mode == BLEND_SUBTRACT) {
                        sums[c] -= amount;
                    }
                }
            }
            picture.set(px, py, {clamped(sums[0]), clamped(sums[1]), clamped(sums[2])});
        }
    }
    return picture;
}
