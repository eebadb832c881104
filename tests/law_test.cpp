// The numeric law at single pixels: each case renders a 1 x 1 bitmap, so the
// pixel is (0, 0) and a source's position sets its distance from it.
#include "core_picture.h"
#include "reference_law.h"
#include "rgb_image.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <ostream>
#include <vector>

namespace {

constexpr float nan_f = std::numeric_limits<float>::quiet_NaN();
constexpr float inf_f = std::numeric_limits<float>::infinity();

// A constant source of level 100 gives exactly its colour, and of level 40
// 102 of 255; the cases use them as a known base to make a contribution
// visible through the clamp.
SourceArgs full(int32_t red, int32_t green, int32_t blue) {
    return {SOURCE_CONSTANT, BLEND_ADD, 1, 1, 100, 0, red, green, blue, 0};
}
const SourceArgs white_at_40{SOURCE_CONSTANT, BLEND_ADD, 1, 1, 40, 0, 255, 255, 255, 0};

struct LawCase {
    const char* what;
    std::vector<SourceArgs> sources;
    Rgb expected;
};

std::ostream& operator<<(std::ostream& out, const LawCase& c) { return out << c.what; }

class LawTest : public ::testing::TestWithParam<LawCase> {};

TEST_P(LawTest, GivesThePixel) {
    const LawCase& c = GetParam();
    for (const PictureRenderer& renderer : picture_renderers()) {
        const Rgb got = renderer.picture(c.sources, 1, 1, {0, 0, 0}).at(0, 0);
        EXPECT_EQ(got, c.expected) << renderer.name << " gave (" << got.red << ", " << got.green << ", "
                                   << got.blue << ")";
    }
    // The oracle must agree, or one of the two readings of the law is wrong.
    EXPECT_EQ(reference_picture(c.sources, 1, 1).at(0, 0), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Samples, LawTest,
    ::testing::Values(
        LawCase{"an empty list is black", {}, {0, 0, 0}},
        // Intensity 0.19999999999999996 in double: 50.99999999999999 truncates to 50.
        LawCase{"point at distance 400 of 500 gives 50 not 51",
                {{SOURCE_POINT, BLEND_ADD, 1, 1, 400, 0, 255, 0, 128, 500}}, {50, 0, 25}},
        // Single precision, or a 64-bit significand, would give 101.
        LawCase{"constant level 40 gives 102 not 101", {white_at_40}, {102, 102, 102}},
        LawCase{"point gives its full colour at its own position",
                {{SOURCE_POINT, BLEND_ADD, 1, 1, 0, 0, 10, 20, 30, 5}}, {10, 20, 30}},
        LawCase{"point at distance equal to its radius counts but adds 0",
                {{SOURCE_POINT, BLEND_ADD, 1, 1, 0, 500, 255, 255, 255, 500}}, {0, 0, 0}},
        // Falloff 400, intensity -3: 765 taken from 865 leaves 100.
        LawCase{"exponent 2 at distance 20 of 100 takes 765",
                {full(255, 0, 0), full(255, 0, 0), full(255, 0, 0),
                 {SOURCE_CONSTANT, BLEND_ADD, 1, 1, 40, 0, 250, 0, 0, 0},
                 {SOURCE_POINT, BLEND_ADD, 1, 2, 0, 20, 255, 0, 0, 100}},
                {100, 0, 0}},
        // Intensity -9 at the reach darkens; one pixel further it no longer counts.
        LawCase{"exponent 2 at its reach darkens",
                {full(255, 0, 0), {SOURCE_POINT, BLEND_ADD, 1, 2, 0, 10, 20, 0, 0, 10}}, {75, 0, 0}},
        LawCase{"beyond its reach a source counts no more",
                {full(255, 0, 0), {SOURCE_POINT, BLEND_ADD, 1, 2, 0, 11, 20, 0, 0, 10}}, {255, 0, 0}},
        // -127.5 truncates toward zero to -127; rounding down would leave 127.
        LawCase{"contributions truncate toward zero",
                {full(255, 0, 0), {SOURCE_POINT, BLEND_ADD, 1.5f, 1, 0, 100, 255, 0, 0, 100}},
                {128, 0, 0}},
        LawCase{"a negative scale gives intensities above 1",
                {{SOURCE_POINT, BLEND_ADD, -1, 1, 50, 0, 100, 10, 0, 100}}, {150, 15, 0}},
        LawCase{"an exponent below 1 ends in a sharp edge",
                {{SOURCE_POINT, BLEND_ADD, 1, 0.5f, 0, 100, 100, 0, 0, 100}}, {90, 0, 0}},
        // Far-off x for a horizontal line and far-off y for a vertical one
        // catch swapped axes.
        LawCase{"horizontal line: distance from row y only",
                {{SOURCE_HORIZONTAL, BLEND_ADD, 1, 1, 1000, 3, 100, 0, 0, 10}}, {70, 0, 0}},
        LawCase{"vertical line: distance from column x only",
                {{SOURCE_VERTICAL, BLEND_ADD, 1, 1, -5, 1000, 0, 100, 0, 10}}, {0, 50, 0}},
        LawCase{"an unlisted kind is at distance 0 everywhere",
                {{7, BLEND_ADD, 1, 1, 999, 999, 10, 20, 30, 10}, {-1, BLEND_ADD, 1, 1, 9, 9, 1, 1, 1, 10}},
                {11, 21, 31}},
        LawCase{"an unlisted mode changes nothing",
                {white_at_40, {SOURCE_POINT, 2, 1, 1, 0, 0, 255, 255, 255, 10},
                 {SOURCE_POINT, -1, 1, 1, 0, 0, 255, 255, 255, 10}},
                {102, 102, 102}},
        LawCase{"radius 0 never counts",
                {{7, BLEND_ADD, 1, 1, 0, 0, 255, 255, 255, 0}}, {0, 0, 0}},
        // 0 to a negative power is infinite: every product, even with a
        // channel value of 0, is not finite and adds 0.
        LawCase{"negative exponent at its own position adds nothing",
                {white_at_40, {SOURCE_POINT, BLEND_ADD, 1, -1, 0, 0, 255, 0, 7, 10}}, {102, 102, 102}},
        LawCase{"a NaN or infinite scale adds nothing",
                {white_at_40, {SOURCE_POINT, BLEND_ADD, nan_f, 1, 0, 3, 255, 0, 7, 10},
                 {SOURCE_POINT, BLEND_SUBTRACT, inf_f, 1, 0, 3, 255, 0, 7, 10}},
                {102, 102, 102}},
        // A clamp before the last source would leave 0 here.
        LawCase{"subtraction takes from the full sum",
                {full(255, 0, 0), full(255, 0, 0), {SOURCE_POINT, BLEND_SUBTRACT, 1, 1, 0, 0, 300, 0, 0, 1}},
                {210, 0, 0}},
        // Distinct channels through makecol catch swapped channels.
        LawCase{"channels stay apart and clamp each", {full(300, -5, 77)}, {255, 0, 77}}));

}  // namespace
