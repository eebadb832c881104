// A source's reach over a region: the box is the smallest around the pixels
// where the law counts the source (asked pixel by pixel of
// gradient_source_at), for every kind, near the circle's rounding, where
// offsets wrap and where radii pass 2^24; and the union of boxes.
#include "core.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

namespace {

// Pairs a source with the region asked about, in absolute coordinates; name labels a failure.
struct ReachCase {
    const char* name;
    GradientSource source;  // as stored
    int32_t left;
    int32_t top;
    int32_t width;
    int32_t height;
};

// A white point source with scale 1, radius as given, so negative and zero radii can be tried.
GradientSource point(int32_t x, int32_t y, int32_t radius, float exponent = 1) {
    return GradientSource{SOURCE_POINT, BLEND_ADD, 1, exponent, x, y, 255, 255, 255, radius, nullptr};
}

// The same white record for any kind and mode, for lines, constants and unlisted values.
GradientSource of_kind(int32_t kind, int32_t mode, int32_t x, int32_t y, int32_t radius) {
    return GradientSource{kind, mode, 1, 1, x, y, 255, 255, 255, radius, nullptr};
}

// The smallest box around the pixels where source counts, pixel by pixel.
GradientBox counted_box(const ReachCase& c) {
    // The mins start at INT64_MAX and the maxes at -1, so the first counted pixel sets all four;
    // x1 < 0 afterwards means no pixel counted. 64 bits keep the comparisons free of overflow.
    int64_t x0 = INT64_MAX;
    int64_t y0 = INT64_MAX;
    int64_t x1 = -1;
    int64_t y1 = -1;
    // Indices are offsets from (left, top), so the box is in region coordinates, as
    // gradient_source_reach reports it.
    for (int32_t j = 0; j < c.height; ++j) {
        for (int32_t i = 0; i < c.width; ++i) {
            int32_t reached = 0;
            int32_t channels[3];
            // Only reached is used; the channels are ignored.
            EXPECT_EQ(gradient_source_at(&c.source, c.left + i, c.top + j, &reached, channels), 0);
            if (reached != 0) {
                x0 = std::min<int64_t>(x0, i);
                y0 = std::min<int64_t>(y0, j);
                x1 = std::max<int64_t>(x1, i);
                y1 = std::max<int64_t>(y1, j);
            }
        }
    }
    // No counted pixel gives the all-zero box.
    if (x1 < 0) {
        return GradientBox{0, 0, 0, 0};
    }
    // Columns 11 to 29 give left 11 and width 29 - 11 + 1 = 19.
    return GradientBox{static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1 - x0 + 1),
                       static_cast<int32_t>(y1 - y0 + 1)};
}

// Boxes are compared as text, so a failure prints both.
std::string text(const GradientBox& b) {
    return "(" + std::to_string(b.left) + ", " + std::to_string(b.top) + ") " + std::to_string(b.width) + " x " +
           std::to_string(b.height);
}

constexpr int32_t big = (1 << 24) + 5;  // beyond the offsets a float holds exactly

// Each case puts a reach edge somewhere awkward: beyond the region, across wrapped 32-bit offsets,
// or past radii a float holds exactly. With offsets wrapping, column INT_MIN lies 3 columns right
// of a point at INT_MAX - 2. The last cases have kinds, modes and radii that count everywhere or
// nowhere.
const ReachCase reach_cases[] = {
    {"a point inside", point(20, 15, 9), 0, 0, 48, 32},
    {"a point beyond the region's rows: its nearest row is narrower", point(20, -6, 9), 0, 0, 48, 32},
    {"a point beyond a corner", point(-5, -4, 9), 0, 0, 48, 32},
    {"a point that reaches no pixel", point(-9, -9, 9), 0, 0, 48, 32},
    {"a point that covers the region", point(10, 10, 500), 0, 0, 40, 24},
    {"a radius whose circle meets pixel centres", point(0, 0, 25), -30, -30, 61, 61},
    {"an exponent that bends the falloff, not the reach", point(3, 3, 7, 2.5f), 0, 0, 16, 16},
    {"a region far from the origin", point(-2000000000, 1500000000, 12), -2000000010, 1499999990, 30, 30},
    {"offsets that wrap at the right", point(INT_MAX - 2, 0, 6), INT_MIN, -4, 12, 8},
    {"offsets that wrap at the left", point(INT_MIN + 1, 0, 6), INT_MAX - 20, -4, 20, 8},
    {"a radius beyond 2^24 at its edge", point(0, 0, big), big - 12, -6, 40, 12},
    {"a radius beyond 2^24 beside its edge", point(0, 0, big), big - 12, big / 2, 40, 12},
    {"the largest radius at its edge", point(0, 0, INT_MAX), INT_MAX - 200, -3, 200, 6},
    {"the largest radius from the other side", point(INT_MAX - 1, 0, INT_MAX), -20, 0, 40, 4},
    {"a horizontal line", of_kind(SOURCE_HORIZONTAL, BLEND_SUBTRACT, 0, 30, 6), 0, 20, 10, 20},
    {"a horizontal line beyond its reach", of_kind(SOURCE_HORIZONTAL, BLEND_ADD, 0, 30, 6), 0, 0, 10, 20},
    {"a vertical line that wraps", of_kind(SOURCE_VERTICAL, BLEND_ADD, INT_MIN + 2, 0, 5), INT_MAX - 20, 0, 20, 3},
    {"a vertical line beyond 2^24", of_kind(SOURCE_VERTICAL, BLEND_ADD, 0, 0, big), big - 30, 0, 60, 2},
    {"a constant source everywhere", of_kind(SOURCE_CONSTANT, BLEND_ADD, 60, 0, 100), -5, -5, 10, 10},
    {"an unlisted kind everywhere", of_kind(9, BLEND_ADD, 0, 0, 1), 100, 100, 6, 6},
    {"an unlisted mode nowhere", of_kind(SOURCE_POINT, 5, 2, 2, 50), 0, 0, 8, 8},
    {"radius 0 nowhere", point(2, 2, 0), 0, 0, 8, 8},
    {"a radius of no magnitude nowhere", point(2, 2, INT_MIN), 0, 0, 8, 8},
};

TEST(SourceReachTest, TheSmallestBoxAroundThePixelsItChanges) {
    for (const ReachCase& c : reach_cases) {
        // The box starts at -1s, so a call that writes nothing cannot pass.
        GradientBox box{-1, -1, -1, -1};
        ASSERT_EQ(gradient_source_reach(&c.source, c.left, c.top, c.width, c.height, &box), 0) << c.name;
        EXPECT_EQ(text(box), text(counted_box(c))) << c.name;
    }
}

// Each refusal returns -1 and sets the text gradient_refusal returns. A left of 2147483644 and
// width 8 would reach column 2147483651, past INT_MAX.
TEST(SourceReachTest, RefusesWhatARenderingRefuses) {
    const GradientSource source = point(0, 0, 5);
    GradientBox box{7, 7, 7, 7};
    EXPECT_EQ(gradient_source_reach(&source, 0, 0, 0, 4, &box), -1);
    EXPECT_STREQ(gradient_refusal(), "width must be at least 1, not 0");
    EXPECT_EQ(gradient_source_reach(&source, INT_MAX - 3, 0, 8, 4, &box), -1);
    EXPECT_STREQ(gradient_refusal(), "the region from (2147483644, 0) of 8 x 4 goes beyond 32-bit coordinates");
    EXPECT_EQ(gradient_source_reach(nullptr, 0, 0, 8, 4, &box), -1);
    EXPECT_STREQ(gradient_refusal(), "source is null");
    EXPECT_EQ(gradient_source_reach(&source, 0, 0, 8, 4, nullptr), -1);
    EXPECT_STREQ(gradient_refusal(), "box is null");
    EXPECT_EQ(gradient_refusal_kind(), GRADIENT_REFUSED_ARGUMENT);
    // No refused call wrote to box.
    EXPECT_EQ(text(box), text(GradientBox{7, 7, 7, 7}));
}

TEST(SourceReachTest, UnionOfBoxes) {
    struct UnionCase {
        GradientBox a;
        GradientBox b;
        GradientBox both;
    };
    // The union spans both boxes. In the first case, columns 2-5 and 10-11 give left 2 and width
    // 10, and rows 3-7 and 1-2 give top 1 and height 7. A box with zero or negative width or
    // height is left out, and two such boxes give all zeros. The third case's width comes to
    // exactly INT_MAX.
    const UnionCase cases[] = {
        {{2, 3, 4, 5}, {10, 1, 2, 2}, {2, 1, 10, 7}},
        {{2, 3, 4, 5}, {3, 4, 1, 1}, {2, 3, 4, 5}},
        {{-8, 3, 4, 5}, {INT_MAX - 9, 1, 1, 2}, {-8, 1, INT_MAX, 7}},
        {{2, 3, 0, 5}, {10, 1, 2, 2}, {10, 1, 2, 2}},  // an empty one holds nothing
        {{2, 3, 4, 5}, {10, 1, 2, -1}, {2, 3, 4, 5}},
        {{2, 3, 0, 5}, {10, 1, 2, 0}, {0, 0, 0, 0}},  // nor do two
    };
    for (const UnionCase& c : cases) {
        GradientBox out{9, 9, 9, 9};
        ASSERT_EQ(gradient_box_union(&c.a, &c.b, &out), 0);
        EXPECT_EQ(text(out), text(c.both));
        // The output may be the same object as the first input.
        GradientBox in_place = c.a;
        ASSERT_EQ(gradient_box_union(&in_place, &c.b, &in_place), 0);
        EXPECT_EQ(text(in_place), text(c.both));
    }
    // From INT_MIN to INT_MAX - 1 spans 2^32 - 1 columns, more than an int32_t width holds.
    const GradientBox first{INT_MIN, 0, 1, 1};
    const GradientBox last{INT_MAX - 1, 0, 1, 1};
    GradientBox out{9, 9, 9, 9};
    EXPECT_EQ(gradient_box_union(&first, &last, &out), -1);
    EXPECT_STREQ(gradient_refusal(),
                 "the union of the boxes from (-2147483648, 0) and (2147483646, 0) is beyond 32-bit sizes");
    EXPECT_EQ(gradient_box_union(&first, nullptr, &out), -1);
    EXPECT_STREQ(gradient_refusal(), "b is null");
    // Neither refused union wrote to out.
    EXPECT_EQ(text(out), text(GradientBox{9, 9, 9, 9}));
}

}  // namespace
