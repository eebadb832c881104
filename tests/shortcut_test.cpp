// The pixel renderer on whichever vector path the run forces (GRADIENT_SIMD;
// CTest runs these suites once a path): the path in use, the parts of the
// picture it skips or computes once, at the edges where that could go
// wrong, and gradient_render_parallel against the one-thread picture.
#include "core_picture.h"
#include "random_scene.h"
#include "reference_law.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

// The output names the path that ran; a path asked for that the CPU lacks
// is reported as skipped (the widest narrower one ran in its place).
TEST(VectorPathTest, NamesThePathInUse) {
    const char* asked = std::getenv("GRADIENT_SIMD");
    const std::string used = gradient_simd_path();
    std::printf("vector path in use: %s\n", used.c_str());
    EXPECT_TRUE(used == "sse2" || used == "avx2" || used == "avx512") << used;
    if (asked != nullptr && used != asked) {
        GTEST_SKIP() << "the CPU lacks " << asked << "; " << used << " ran instead";
    }
}

struct EdgeCase {
    const char* what;
    std::vector<SourceArgs> sources;
    int32_t left;
    int32_t top;
    int width;
    int height;
};

std::ostream& operator<<(std::ostream& out, const EdgeCase& c) { return out << c.what; }

class ShortcutEdgeTest : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(ShortcutEdgeTest, MatchesTheLaw) {
    const EdgeCase& c = GetParam();
    EXPECT_EQ(region_picture(c.sources, c.width, c.height, c.left, c.top).bytes,
              reference_region(c.sources, c.width, c.height, c.left, c.top).bytes);
}

constexpr int32_t big = 1 << 25;  // floats are 4 apart here: rounding meets the reach

// The renderer works in chunks of 128 columns; a region of 300 columns from
// column 0 has chunk edges at 128 and 256.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShortcutEdgeTest,
    ::testing::Values(
        EdgeCase{"a point's reach ends exactly on a row (rows 30 and -10 at distance 20)",
                 {{SOURCE_POINT, BLEND_ADD, 1, 1, 60, 10, 255, 100, 7, 20}}, 30, -12, 60, 44},
        EdgeCase{"a point's reach ends exactly on a chunk edge, from either side",
                 {{SOURCE_POINT, BLEND_ADD, 1, 1, 100, 5, 255, 0, 0, 28},
                  {SOURCE_POINT, BLEND_ADD, 1, 2, 156, 5, 0, 255, 0, 28},
                  {SOURCE_POINT, BLEND_SUBTRACT, 1, 1, 256, 5, 0, 0, 255, 1}},
                 0, 0, 300, 11},
        EdgeCase{"horizontal and vertical reaches ending exactly on a row and a column",
                 {{SOURCE_HORIZONTAL, BLEND_ADD, 1, 1, 0, 20, 200, 0, 0, 7},
                  {SOURCE_VERTICAL, BLEND_ADD, 1, 1, 120, 0, 0, 200, 0, 8},
                  {SOURCE_VERTICAL, BLEND_ADD, 2, 0.5f, 140, 0, 0, 0, 200, 12}},
                 100, 10, 60, 20},
        EdgeCase{"a region across the wrap of columns and rows",
                 {{SOURCE_POINT, BLEND_ADD, 1, 1, INT_MIN + 5, INT_MIN + 2, 255, 255, 0, 40},
                  {SOURCE_VERTICAL, BLEND_ADD, 1, 1, INT_MIN, 0, 0, 90, 200, 30},
                  {SOURCE_HORIZONTAL, BLEND_SUBTRACT, 1, 1, 0, INT_MAX, 50, 0, 60, 9}},
                 INT_MAX - 140, INT_MAX - 20, 140, 20},
        EdgeCase{"points whose distances round to single precision near their huge reach",
                 {{SOURCE_POINT, BLEND_ADD, 1, 1, 0, 0, 255, 0, 0, big},
                  {SOURCE_POINT, BLEND_ADD, 1, 1, 3, big + 2, 0, 255, 0, big},
                  {SOURCE_POINT, BLEND_ADD, 1, 1, INT_MAX, INT_MAX, 0, 0, 255, INT_MAX}},
                 big - 150, -3, 300, 8},
        EdgeCase{"radii at the ends of the range, sources far beyond the region",
                 {{SOURCE_POINT, BLEND_ADD, 1, 1, INT_MIN, INT_MIN, 255, 255, 255, INT_MAX},
                  {SOURCE_POINT, BLEND_ADD, 1, 1, 5, 5, 255, 255, 255, INT_MIN},
                  {SOURCE_POINT, BLEND_SUBTRACT, 1, 1, INT_MAX, 0, 10, 20, 30, INT_MAX},
                  {SOURCE_CONSTANT, BLEND_ADD, 1, 1, 40, 0, 255, 255, 255, 0}},
                 -100, INT_MIN, 200, 6}),
    [](const ::testing::TestParamInfo<EdgeCase>& info) { return "case" + std::to_string(info.index); });

// Random scenes in random regions of several chunks' width: the lanes of the
// last, partial vector of each chunk and region included.
TEST(ShortcutTest, WideRandomRegionsMatchTheLaw) {
    std::mt19937 random(1616);
    for (int scene = 0; scene < 40; ++scene) {
        const std::vector<SourceArgs> sources = random_scene(random);
        const int width = 129 + static_cast<int>(random() % 200);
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

// Several threads, and more threads than rows, give the one-thread picture;
// a source's reach ends on a band edge (bands of 2 rows for 2 threads here).
TEST(ParallelTest, EqualsTheOneThreadPicture) {
    const ScopedList scene({{SOURCE_POINT, BLEND_ADD, 1, 1, 30, 10, 255, 120, 0, 6},
                      {SOURCE_HORIZONTAL, BLEND_ADD, 1, 1.5f, 0, 7, 0, 90, 200, 4},
                      {SOURCE_VERTICAL, BLEND_SUBTRACT, 1, 1, 45, 0, 30, 30, 30, 20},
                      {SOURCE_CONSTANT, BLEND_ADD, 1, 1, 25, 0, 255, 255, 255, 0}});
    for (int height : {16, 3, 1}) {
        const int width = 61;
        const int row_pixels = width + 1;
        std::vector<uint32_t> expected(static_cast<size_t>(row_pixels) * height, canary_pixel);
        ASSERT_EQ(gradient_render_pixels(&scene.list, expected.data(), width, height, 4 * row_pixels), 0);
        for (int32_t threads : {0, 1, 2, 3, 7}) {
            std::vector<uint32_t> pixels(expected.size(), canary_pixel);
            ASSERT_EQ(gradient_render_parallel(&scene.list, pixels.data(), width, height, 4 * row_pixels, threads), 0);
            EXPECT_EQ(pixels, expected) << threads << " threads, " << height << " rows";
        }
    }
}

TEST(ParallelTest, RefusesWhatThePixelRendererRefuses) {
    const ScopedList scene({{SOURCE_CONSTANT, BLEND_ADD, 1, 1, 100, 0, 255, 255, 255, 0}});
    std::vector<uint32_t> buffer(16, canary_pixel);
    EXPECT_EQ(gradient_render_parallel(nullptr, buffer.data(), 2, 2, 8, 2), -1);
    EXPECT_EQ(gradient_render_parallel(&scene.list, nullptr, 2, 2, 8, 2), -1);
    EXPECT_EQ(gradient_render_parallel(&scene.list, buffer.data(), 0, 2, 8, 2), -1);
    EXPECT_EQ(gradient_render_parallel(&scene.list, buffer.data(), 3, 2, 8, 2), -1);
    EXPECT_EQ(gradient_render_parallel(&scene.list, buffer.data(), 2, 2, 10, 2), -1);
    EXPECT_EQ(gradient_render_parallel(&scene.list, buffer.data(), 2, 2, 8, -1), -1);
    for (uint32_t pixel : buffer) {
        ASSERT_EQ(pixel, canary_pixel);
    }
}

}  // namespace
