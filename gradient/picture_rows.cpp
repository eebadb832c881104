// One row of kept sums at a time: resolved, and a point source's layers
// made, by the path in use, whose loops are a row of the table of paths
// (picture_kernel.h); the kept term added or taken away, and compact sums
// made, here.
#include "picture_rows.h"

#include "law.h"
#include "pixel_packing.h"
#include "vector_paths.h"

#include <algorithm>

namespace {

using gradient::PlanPoint;

// Kept as the blue of a pixel whose sums lie near the 32-bit ends. clamped never gives it, since
// it stops at -32767, so the mark is never mistaken for a real sum.
constexpr int16_t near_end = -32768;

// A sum outside 16 bits is kept at the nearer bound: 40000 becomes 32767 and -40000 becomes
// -32767, which leaves -32768 free for the mark.
int16_t clamped(int32_t sum) { return static_cast<int16_t>(std::min<int32_t>(std::max<int32_t>(sum, -32767), 32767)); }

bool near_the_ends(int32_t sum) {
    // True where a term up to compact_most in magnitude could wrap the sum. For example, INT32_MAX
    // - 100 is near, since adding 32512 would pass INT32_MAX.
    return sum > INT32_MAX - gradient::compact_most || sum < INT32_MIN + gradient::compact_most;
}

// The kernels' record of a point source: what the falloffs and the
// contributions read of it, the channel values negated for a subtracting
// one (PlanPoint).
PlanPoint shape_of(const GradientSource* source) {
    // A subtracting source's channel values are negated once here, so the kernels add the
    // contributions of every source alike.
    const double sign = source->mode == BLEND_SUBTRACT ? -1.0 : 1.0;
    PlanPoint p{};
    p.radius = source->radius;
    p.scale = source->scale;
    p.exponent = source->exponent;
    // The kernels' falloff chooses its case from this, worked out once from the exponent rather
    // than each time a pixel is computed.
    p.power = gradient::power_rule(source->exponent);
    p.red = sign * source->red;
    p.green = sign * source->green;
    p.blue = sign * source->blue;
    return p;
}

}  // namespace

namespace gradient {

void resolve_sums(const int32_t* sums, int32_t count, uint32_t* pixels) {
    // A null term tells the path's loop to resolve the sums alone.
    path_kernels().resolve_sums(sums, nullptr, count, pixels);
}

void resolve_sums_with_term(const int32_t* sums, const int32_t* term, int32_t count, uint32_t* pixels) {
    path_kernels().resolve_sums(sums, term, count, pixels);
}

void add_term(int32_t* sums, const int32_t* term, int32_t count, int32_t sign) {
    // Three int32 a pixel, counted in 64 bits so that 3 * count cannot overflow: a count of 1e9
    // gives 3e9, which an int32 cannot hold.
    const int64_t values = 3 * static_cast<int64_t>(count);
    // sign is tested once, outside the loops. Any positive sign adds; zero or a negative sign
    // takes away.
    if (sign > 0) {
        for (int64_t i = 0; i < values; ++i) {
            sums[i] = wrapping_sum(sums[i], term[i]);
        }
    } else {
        for (int64_t i = 0; i < values; ++i) {
            sums[i] = wrapping_difference(sums[i], term[i]);
        }
    }
}

void resolve_sums_with_term_reversed(const int32_t* sums, const int32_t* last, int32_t count, uint32_t* pixels) {
    // sums step forward three a pixel while last steps back three, so pixel 2 adds last[-6 .. -4].
    for (int32_t k = 0; k < count; ++k, sums += 3, last -= 3) {
        pixels[k] = pixel_of(wrapping_sum(sums[0], last[0]), wrapping_sum(sums[1], last[1]),
                             wrapping_sum(sums[2], last[2]));
    }
}

void add_term_reversed(int32_t* sums, const int32_t* last, int32_t count, int32_t sign) {
    for (int32_t k = 0; k < count; ++k, sums += 3, last -= 3) {
        for (int c = 0; c < 3; ++c) {
            // The same sign rule as add_term: positive adds, anything else takes away.
            sums[c] = sign > 0 ? wrapping_sum(sums[c], last[c]) : wrapping_difference(sums[c], last[c]);
        }
    }
}

void add_compact_term(int32_t* sums, const CompactRow& term, int32_t count, int32_t sign) {
    for (int32_t k = 0; k < count; ++k, sums += 3) {
        // Each int16 term is widened to int32 and multiplied by sign before the wrapping add; with
        // sign 1 or -1 the product is the term or its negation.
        sums[0] = wrapping_sum(sums[0], sign * term.red[k]);
        sums[1] = wrapping_sum(sums[1], sign * term.green[k]);
        sums[2] = wrapping_sum(sums[2], sign * term.blue[k]);
    }
}

void add_compact_term_reversed(int32_t* sums, const CompactRow& last, int32_t count, int32_t sign) {
    for (int32_t k = 0; k < count; ++k, sums += 3) {
        // Index -k reads the k-th value before last's, while sums step forward.
        sums[0] = wrapping_sum(sums[0], sign * last.red[-k]);
        sums[1] = wrapping_sum(sums[1], sign * last.green[-k]);
        sums[2] = wrapping_sum(sums[2], sign * last.blue[-k]);
    }
}

void row_falloffs(const GradientSource* source, int32_t b, int32_t from, int32_t count, float* falloff) {
    // shape_of builds the PlanPoint afresh on each call, with the subtracting sign already applied
    // to the channels.
    path_kernels().row_falloffs(shape_of(source), b, from, count, falloff);
}

void full_terms_of(const GradientSource* source, const float* falloff, int32_t count, int32_t* terms) {
    for (int32_t k = 0; k < count; ++k, terms += 3) {
        // Each offset's three int32 are written by contributions_at, from signed_intensity of its
        // falloff; terms then steps three ahead.
        contributions_at(source, signed_intensity(source, falloff[k]), terms);
    }
}

bool compact_terms_of(const GradientSource* source, const float* falloff, int32_t count, int16_t* const planes[3]) {
    return path_kernels().compact_terms(shape_of(source), falloff, count, planes);
}

int64_t compact_sums(const int32_t* sums, int32_t count, int16_t* blue, int16_t* green, int16_t* red) {
    // The net change in marked pixels: +1 for each pixel newly near the ends, -1 for each that was
    // marked and no longer is.
    int64_t more = 0;
    for (int32_t i = 0; i < count; ++i, sums += 3) {
        const bool near = near_the_ends(sums[0]) || near_the_ends(sums[1]) || near_the_ends(sums[2]);
        more += static_cast<int64_t>(near) - static_cast<int64_t>(blue[i] == near_end);
        // Only blue carries the mark; green and red are still clamped, and the mark alone tells
        // that they do not stand for the sums.
        blue[i] = near ? near_end : clamped(sums[2]);
        green[i] = clamped(sums[1]);
        red[i] = clamped(sums[0]);
    }
    // Negative when more pixels leave the ends than reach them.
    return more;
}

void resolve_compact(const CompactRow& sums, const CompactRow* term, int32_t count, uint32_t* pixels) {
    // term may be null for no term, and is passed through as it is.
    path_kernels().resolve_compact(sums, term, count, pixels);
}

void resolve_compact_reversed(const CompactRow& sums, const CompactRow& last, int32_t count, uint32_t* pixels) {
    path_kernels().resolve_compact_reversed(sums, last, count, pixels);
}

}  // namespace gradient
