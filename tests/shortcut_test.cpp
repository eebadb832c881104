// The renderer's shortcuts on whichever vector path the run forces
// (GRADIENT_SIMD; CTest runs these suites once a path): the parts of the
// picture it skips or computes once, at the edges where that could go wrong,
// and the powers it computes without pow.
#include "core_picture.h"
#include "law.h"
#include "random_scene.h"
#include "reference_law.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

RgbImage region_picture(const std::vector<SourceArgs>& sources, int width, int height, int32_t left, int32_t top) {
    const ScopedList scene(sources);
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, canary_pixel);
    EXPECT_EQ(gradient_render_region(&scene.list, pixels.data(), width, height, 4 * width, left, top), 0);
    return image_of_pixels(pixels, width, height, width);
}

class ShortcutEdgeTest : public ::testing::TestWithParam<RegionCase> {};

// The pictures, and the channel sums before the clamp, which would hide a
// contribution lost where it is negative or beyond 255.
TEST_P(ShortcutEdgeTest, MatchesTheLaw) {
    const RegionCase& c = GetParam();
    EXPECT_EQ(region_picture(c.sources, c.width, c.height, c.left, c.top).bytes,
              reference_region(c.sources, c.width, c.height, c.left, c.top).bytes);
    const ScopedList scene(c.sources);
    std::vector<int32_t> sums(3 * static_cast<size_t>(c.width) * c.height, 0);
    ASSERT_EQ(gradient_accumulate_region(&scene.list, sums.data(), c.width, c.height, 12 * c.width, c.left, c.top, 1),
              0);
    EXPECT_EQ(sums, reference_sums(c.sources, c.width, c.height, c.left, c.top));
}

constexpr float inf_f = std::numeric_limits<float>::infinity();
constexpr int32_t big = 1 << 25;  // floats are 4 apart here: rounding meets the reach

// The kernel sums chunks of 256 columns; a region of 600 columns from column
// 0 has chunk edges at 256 and 512.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShortcutEdgeTest,
    ::testing::Values(
        // Scale 0.5 leaves half the colour at the exact reach, so that a
        // reach cut one pixel short shows.
        RegionCase{"a point's reach ends exactly on a row (rows 30 and -10 at distance 20)",
                 {{SOURCE_POINT, BLEND_ADD, 0.5f, 1, 60, 10, 255, 100, 7, 20}}, 30, -12, 60, 44},
        RegionCase{"a point's reach ends exactly on a chunk edge, from either side",
                 {{SOURCE_POINT, BLEND_ADD, 0.5f, 1, 228, 5, 255, 0, 0, 28},
                  {SOURCE_POINT, BLEND_ADD, 0.5f, 2, 284, 5, 0, 255, 0, 28},
                  {SOURCE_POINT, BLEND_SUBTRACT, 0.5f, 1, 512, 5, 0, 0, 255, 1},
                  {SOURCE_POINT, BLEND_ADD, 0.5f, 0.5f, 483, 5, 90, 90, 0, 28}},
                 0, 0, 600, 11},
        // The kernel's shortcut leaves out the range test of the products of
        // sources whose intensity it knows to be within -1 to 1: just past
        // those limits, products of channels at the 32-bit ends leave the
        // range and must take the law's 64-bit rule.
        RegionCase{"intensities just past the limits of the unchecked products",
                 {{SOURCE_POINT, BLEND_ADD, 1.0000001f, 1, 3, 0, INT_MIN, INT_MAX, 1 << 30, 7},
                  {SOURCE_POINT, BLEND_ADD, 3, 1, 3, 0, INT_MIN, INT_MAX, 1 << 30, 7},
                  {SOURCE_POINT, BLEND_ADD, 30, 0, 3, 0, INT_MIN, INT_MAX, 1 << 30, 10},
                  {SOURCE_POINT, BLEND_SUBTRACT, 20.0000019f, 0, 2, 1, INT_MIN, INT_MAX, 1 << 30, 10},
                  {SOURCE_POINT, BLEND_ADD, -0.0000001f, 1, 1, 0, INT_MIN, INT_MAX, 7, 7}},
                 0, 0, 9, 3},
        RegionCase{"horizontal and vertical reaches ending exactly on a row and a column",
                 {{SOURCE_HORIZONTAL, BLEND_ADD, 1, 1, 0, 20, 200, 0, 0, 7},
                  {SOURCE_VERTICAL, BLEND_ADD, 1, 1, 120, 0, 0, 200, 0, 8},
                  {SOURCE_VERTICAL, BLEND_ADD, 2, 0.5f, 140, 0, 0, 0, 200, 12}},
                 100, 10, 60, 20},
        RegionCase{"a region across the wrap of columns and rows",
                 {{SOURCE_POINT, BLEND_ADD, 1, 1, INT_MIN + 5, INT_MIN + 2, 255, 255, 0, 40},
                  {SOURCE_VERTICAL, BLEND_ADD, 1, 1, INT_MIN, 0, 0, 90, 200, 30},
                  {SOURCE_HORIZONTAL, BLEND_SUBTRACT, 1, 1, 0, INT_MAX, 50, 0, 60, 9}},
                 INT_MAX - 140, INT_MAX - 20, 140, 20},
        RegionCase{"points whose distances round to single precision near their huge reach",
                 {{SOURCE_POINT, BLEND_ADD, 1, 1, 0, 0, 255, 0, 0, big},
                  {SOURCE_POINT, BLEND_ADD, 1, 1, 3, big + 2, 0, 255, 0, big},
                  {SOURCE_POINT, BLEND_ADD, 1, 1, INT_MAX, INT_MAX, 0, 0, 255, INT_MAX}},
                 big - 150, -3, 300, 8},
        RegionCase{"radii at the ends of the range, sources far beyond the region",
                 {{SOURCE_POINT, BLEND_ADD, 1, 1, INT_MIN, INT_MIN, 255, 255, 255, INT_MAX},
                  {SOURCE_POINT, BLEND_ADD, 1, 1, 5, 5, 255, 255, 255, INT_MIN},
                  {SOURCE_POINT, BLEND_SUBTRACT, 1, 1, INT_MAX, 0, 10, 20, 30, INT_MAX},
                  {SOURCE_CONSTANT, BLEND_ADD, 1, 1, 40, 0, 255, 255, 255, 0}},
                 -100, INT_MIN, 200, 6}),
    [](const ::testing::TestParamInfo<RegionCase>& info) { return "case" + std::to_string(info.index); });

// Random scenes spread over random regions of one to four chunks' width:
// the lanes of the last, partial vector of each chunk and region included.
TEST(ShortcutTest, WideRandomRegionsMatchTheLaw) {
    std::mt19937 random(1616);
    for (int scene = 0; scene < 40; ++scene) {
        const int width = 200 + static_cast<int>(random() % 800);
        const std::vector<SourceArgs> sources = random_wide_scene(random, width, 3);
        const auto left = static_cast<int32_t>(random() % 400) - 300;
        ASSERT_EQ(region_picture(sources, width, 3, left, -10).bytes,
                  reference_region(sources, width, 3, left, -10).bytes)
            << "scene " << scene;
    }
}

// The kernel takes a row's point sources 16 at a time: 37 of them, every
// one reaching the region, go in three batches, the sums carried from one
// to the next.
TEST(ShortcutTest, MoreSourcesThanABatchMatchTheLaw) {
    std::mt19937 random(37);
    std::vector<SourceArgs> sources;
    for (int i = 0; i < 37; ++i) {
        const auto at = [&random](int range) { return static_cast<int32_t>(random() % range); };
        sources.push_back({SOURCE_POINT, i % 3 == 0 ? BLEND_SUBTRACT : BLEND_ADD, i % 4 == 0 ? 1.5f : 1.0f,
                           i % 5 == 0 ? 2.0f : 1.0f, at(90), at(20), at(256), at(256), at(256), 60 + at(80)});
    }
    EXPECT_EQ(region_picture(sources, 90, 20, 0, 0).bytes, reference_region(sources, 90, 20, 0, 0).bytes);
}

// pow is not called where its value is known exactly: d^1, d^0 and d^2. The
// shortcuts must give pow's own value for every distance the law can produce.
TEST(ShortcutTest, ExactPowersEqualTheLibraryPow) {
    std::vector<float> distances;
    for (int i = 0; i <= 5000; ++i) {
        distances.push_back(static_cast<float>(i));
        distances.push_back(static_cast<float>(std::sqrt(static_cast<double>(i) * 7.0 + 0.5)));
    }
    for (float d : {16777217.0f, 123456789.0f, 2147483648.0f, 3.4e38f, inf_f}) {
        distances.push_back(d);
    }
    std::mt19937 random(5);
    for (int i = 0; i < 20000; ++i) {
        const uint32_t bits = random() & 0x7f7fffffu;  // positive, finite floats
        float d;
        std::memcpy(&d, &bits, sizeof d);
        distances.push_back(d);
    }
    for (float exponent : {1.0f, 2.0f, 0.0f, -0.0f}) {
        for (float scale : {1.0f, -0.5f, 3.0f}) {
            for (float d : distances) {
                const float expected = static_cast<float>(
                    static_cast<double>(scale) * std::pow(static_cast<double>(d), static_cast<double>(exponent)));
                const float got = gradient::source_falloff(d, scale, exponent);
                ASSERT_TRUE(got == expected || (std::isnan(got) && std::isnan(expected)))
                    << "d " << d << " exponent " << exponent << " scale " << scale;
            }
        }
    }
}

}  // namespace
