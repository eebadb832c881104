// The tables of point sources' intensities (gradient/mirror_tables.h) on
// whichever vector path the run forces: where a picture holds a source's
// mirrors, at the edges of the rules that let a table be made and read, and
// where the renderer must compute instead. Every case goes through the
// pixel renderer, the channel sums and workers whose bands split the
// sources' rows, against the oracle.
#include "core_picture.h"
#include "every_thread.h"
#include "failing_malloc.h"
#include "reference_law.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The tables' pieces and the bands spread over every thread.
RgbImage workers_picture(const RegionCase& c) {
    const EveryThread every_thread;
    const ScopedList scene(c.sources);
    std::vector<uint32_t> pixels(static_cast<size_t>(c.width) * c.height, canary_pixel);
    GradientWorkers* workers = gradient_workers_start(3);
    EXPECT_NE(workers, nullptr);
    EXPECT_EQ(gradient_workers_render(workers, &scene.list, pixels.data(), c.width, c.height, 4 * c.width, c.left,
                                      c.top),
              0);
    gradient_workers_stop(workers);
    return image_of_pixels(pixels, c.width, c.height, c.width);
}

RgbImage region_picture(const RegionCase& c) {
    const ScopedList scene(c.sources);
    std::vector<uint32_t> pixels(static_cast<size_t>(c.width) * c.height, canary_pixel);
    EXPECT_EQ(gradient_render_region(&scene.list, pixels.data(), c.width, c.height, 4 * c.width, c.left, c.top), 0);
    return image_of_pixels(pixels, c.width, c.height, c.width);
}

std::vector<int32_t> region_sums(const RegionCase& c) {
    const ScopedList scene(c.sources);
    std::vector<int32_t> sums(3 * static_cast<size_t>(c.width) * c.height, 0);
    EXPECT_EQ(gradient_accumulate_region(&scene.list, sums.data(), c.width, c.height, 12 * c.width, c.left, c.top, 1),
              0);
    return sums;
}

class MirrorTableTest : public ::testing::TestWithParam<RegionCase> {};

// The sums before the clamp too, which would hide a contribution lost where
// it is negative or beyond 255.
TEST_P(MirrorTableTest, MatchesTheLaw) {
    const RegionCase& c = GetParam();
    const RgbImage expected = reference_region(c.sources, c.width, c.height, c.left, c.top);
    EXPECT_EQ(region_picture(c).bytes, expected.bytes);
    EXPECT_EQ(workers_picture(c).bytes, expected.bytes);
    EXPECT_EQ(region_sums(c), reference_sums(c.sources, c.width, c.height, c.left, c.top));
}

// Sources of one shape: kind, scale, exponent and radius alike.
std::vector<SourceArgs> shape_at(float scale, float exponent, int32_t radius,
                                 const std::vector<std::pair<int32_t, int32_t>>& places) {
    std::vector<SourceArgs> sources;
    int k = 0;
    for (const auto& place : places) {
        sources.push_back({SOURCE_POINT, k % 3 == 2 ? BLEND_SUBTRACT : BLEND_ADD, scale, exponent, place.first,
                           place.second, 40 + 70 * k % 216, 255 - 50 * k % 256, 90 + 30 * k % 166, radius});
        ++k;
    }
    return sources;
}

// Distinct radii, every source centred: more shapes than the budget holds
// tables for, and more than the plan groups.
std::vector<SourceArgs> many_shapes(int count) {
    std::vector<SourceArgs> sources;
    for (int k = 0; k < count; ++k) {
        sources.push_back({SOURCE_POINT, k % 2 == 0 ? BLEND_ADD : BLEND_SUBTRACT, 1, k % 4 == 0 ? 1.5f : 1.0f,
                           32 + k % 3, 30 - k % 5, 9 * k % 256, 200, 17 * k % 256, 40 + k});
    }
    return sources;
}

constexpr int32_t beyond_exact = 1 << 24;  // floats are 2 apart just above

INSTANTIATE_TEST_SUITE_P(
    Cases, MirrorTableTest,
    ::testing::Values(
        RegionCase{"one source in the middle, its four quarters inside the picture",
                  shape_at(0.5f, 1, 70, {{100, 45}}), 0, 0, 200, 90},
        RegionCase{"mirrors partly outside: sources near each edge and corner, one outside reaching in",
                  shape_at(1, 1, 60, {{3, 40}, {196, 2}, {0, 0}, {199, 89}, {-20, 50}, {100, 120}}), 0, 0, 200, 90},
        RegionCase{"a shape shared by adding and subtracting sources of other colours, exponents needing pow",
                  [] {
                      auto sources = shape_at(1, 1.5f, 50, {{20, 20}, {150, 60}, {90, 10}});
                      const auto more = shape_at(2, 0.5f, 45, {{60, 70}, {120, 30}, {10, 80}});
                      sources.insert(sources.end(), more.begin(), more.end());
                      return sources;
                  }(),
                  -5, -3, 180, 96},
        RegionCase{"intensities far beyond 1 and channels at the 32-bit ends: products for the scalar rule",
                  {{SOURCE_POINT, BLEND_ADD, 1e30f, 1.5f, 40, 20, INT_MIN, INT_MAX, 1 << 30, 30},
                   {SOURCE_POINT, BLEND_SUBTRACT, -3, 2, 50, 25, INT_MAX, 7, INT_MIN, 30},
                   {SOURCE_POINT, BLEND_ADD, 1, -1.5f, 45, 22, 255, 255, 255, 30}},
                  0, 0, 90, 45},
        RegionCase{"a region at the 32-bit ends of columns and rows, no difference wrapping",
                  shape_at(1, 1, 40, {{INT_MAX - 30, INT_MAX - 10}, {INT_MAX - 1, INT_MAX - 25}}), INT_MAX - 70,
                  INT_MAX - 30, 70, 30},
        RegionCase{"sources whose differences to the region wrap at 32 bits",
                  shape_at(1, 1, 40, {{INT_MIN + 5, INT_MIN + 2}, {INT_MIN + 30, 10}}), INT_MAX - 60, INT_MAX - 20, 60,
                  20},
        RegionCase{"radii about 2^24, where offsets stop being exact as floats",
                  shape_at(1, 1, beyond_exact - 1, {{beyond_exact - 30, 5}, {-beyond_exact + 40, 3}}), -40, 0, 80, 8},
        RegionCase{"radii past 2^24 and sources past 2^24 away",
                  shape_at(1, 1, beyond_exact + 3, {{beyond_exact + 10, 5}, {20, beyond_exact + 2}}), -40, 0, 80, 8},
        RegionCase{"more shapes than the budget holds tables for, and more than the plan groups", many_shapes(40), 0,
                  0, 64, 60},
        RegionCase{"a wide source whose table the threads fill in pieces of a few rows",
                  shape_at(1, 1.5f, 300, {{300, 150}, {280, 170}}), 0, 0, 600, 300},
        RegionCase{"one row and one column of a picture", shape_at(1, 2, 30, {{20, 0}, {0, 12}}), 0, 0, 40, 1}),
    [](const ::testing::TestParamInfo<RegionCase>& info) { return "case" + std::to_string(info.index); });

// Without memory for the tables, the sources are computed pixel by pixel
// and the picture is the same.
TEST(MirrorTableTest, TablesWithoutMemoryFallBack) {
    const RegionCase c{"", shape_at(1, 1.5f, 60, {{50, 40}, {20, 10}}), 0, 0, 100, 80};
    const ScopedList scene(c.sources);
    std::vector<uint32_t> pixels(static_cast<size_t>(c.width) * c.height, canary_pixel);
    fail_nth_allocation(2);
    const int32_t result = gradient_render_region(&scene.list, pixels.data(), c.width, c.height, 4 * c.width, 0, 0);
    allow_allocations();
    ASSERT_EQ(result, 0);
    EXPECT_EQ(image_of_pixels(pixels, c.width, c.height, c.width).bytes,
              reference_region(c.sources, c.width, c.height, 0, 0).bytes);
}

}  // namespace
