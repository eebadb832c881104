// One row of kept sums at a time. A term's row holds the offsets 0 up;
// the pixels before the source's column read it backwards, the others
// forwards, so each part is one run through memory.
#include "picture_rows.h"

#include "law.h"

namespace {

uint32_t clamped(int32_t v) { return static_cast<uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

uint32_t pixel_of(int32_t red, int32_t green, int32_t blue) {
    return 0xFF000000u | clamped(red) << 16 | clamped(green) << 8 | clamped(blue);
}

// Pixels of sums plus the term, the term's entries step entries apart.
void resolve_run(const int32_t* sums, const int32_t* term, int step, int32_t count, uint32_t* pixels) {
    for (int32_t k = 0; k < count; ++k, sums += 3, term += step) {
        pixels[k] = pixel_of(gradient::wrapping_sum(sums[0], term[0]), gradient::wrapping_sum(sums[1], term[1]),
                             gradient::wrapping_sum(sums[2], term[2]));
    }
}

template <int sign>
void add_run(int32_t* sums, const int32_t* term, int step, int32_t count) {
    for (int32_t k = 0; k < count; ++k, sums += 3, term += step) {
        for (int c = 0; c < 3; ++c) {
            sums[c] = sign > 0 ? gradient::wrapping_sum(sums[c], term[c]) : gradient::wrapping_difference(sums[c], term[c]);
        }
    }
}

// How many of count pixels from offset lie before offset 0.
int32_t before_zero(int32_t offset, int32_t count) {
    return offset >= 0 ? 0 : (-static_cast<int64_t>(offset) < count ? -offset : count);
}

}  // namespace

namespace gradient {

void resolve_sums(const int32_t* sums, int32_t count, uint32_t* pixels) {
    for (int32_t k = 0; k < count; ++k, sums += 3) {
        pixels[k] = pixel_of(sums[0], sums[1], sums[2]);
    }
}

void resolve_sums_with_term(const int32_t* sums, const int32_t* term, int32_t offset, int32_t count,
                            uint32_t* pixels) {
    const int32_t back = before_zero(offset, count);
    if (back > 0) {
        resolve_run(sums, term - 3 * static_cast<int64_t>(offset), -3, back, pixels);
    }
    if (back == count) {
        return;
    }
    const int32_t first = offset + back;  // 0 when there were offsets before 0
    resolve_run(sums + 3 * static_cast<int64_t>(back), term + 3 * static_cast<int64_t>(first), 3, count - back,
                pixels + back);
}

void add_term(int32_t* sums, const int32_t* term, int32_t offset, int32_t count, int32_t sign) {
    const int32_t back = before_zero(offset, count);
    const int32_t first = offset + back;  // 0 when there were offsets before 0
    void (*run)(int32_t*, const int32_t*, int, int32_t) = sign > 0 ? add_run<1> : add_run<-1>;
    if (back > 0) {
        run(sums, term - 3 * static_cast<int64_t>(offset), -3, back);
    }
    if (back == count) {
        return;
    }
    run(sums + 3 * static_cast<int64_t>(back), term + 3 * static_cast<int64_t>(first), 3, count - back);
}

}  // namespace gradient
