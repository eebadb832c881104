// The pixel renderer's own rules: regions of a larger picture, the pixel
// layout, strides wider than a row, the vector path named, and arguments
// (or memory) refused with not one byte of the buffer written.
#include "core_picture.h"
#include "failing_malloc.h"
#include "random_scene.h"
#include "reference_law.h"
#include "vector_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// Distinct channel values catch swapped channels; the top byte is opaque.
TEST(PixelRendererTest, PixelsAreOpaqueArgb) {
    const ScopedList scene({{SOURCE_CONSTANT, BLEND_ADD, 1, 1, 100, 0, 0x12, 0x34, 0x56, 0}});
    uint32_t pixel = canary_pixel;
    ASSERT_EQ(gradient_render_pixels(&scene.list, &pixel, 1, 1, 4), 0);
    EXPECT_EQ(pixel, 0xFF123456u);
}

// Regions at random offsets, negative ones and ones near the ends of the
// 32-bit range among them, give the oracle's pixels of the larger picture.
TEST(PixelRendererTest, RandomRegionsMatchTheLaw) {
    std::mt19937 random(16);
    const int32_t corners[][2] = {{0, 0}, {-25, -3}, {INT_MIN, INT_MIN}, {INT_MAX - 13, INT_MAX - 9},
                                  {INT_MIN + 5, 40}};
    for (int scene = 0; scene < 120; ++scene) {
        const std::vector<SourceArgs> sources = random_scene(random);
        const ScopedList list(sources);
        int32_t left = static_cast<int32_t>(random() % 201) - 100;
        int32_t top = static_cast<int32_t>(random() % 201) - 100;
        if (scene < 5) {
            left = corners[scene][0];
            top = corners[scene][1];
        }
        const int width = 13;
        const int height = 9;
        std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, canary_pixel);
        ASSERT_EQ(gradient_render_region(&list.list, pixels.data(), width, height, 4 * width, left, top), 0);
        ASSERT_EQ(image_of_pixels(pixels, width, height, width).bytes,
                  reference_region(sources, width, height, left, top).bytes)
            << "scene " << scene << " at (" << left << ", " << top << ")";
    }
}

// A region is the same rectangle of the whole picture; an asymmetric scene
// catches swapped axes.
TEST(PixelRendererTest, RegionIsThatRectangleOfThePicture) {
    const ScopedList scene({{SOURCE_POINT, BLEND_ADD, 1, 1, 10, 3, 255, 90, 10, 30},
                      {SOURCE_VERTICAL, BLEND_ADD, 1, 2, 25, 0, 0, 200, 40, 20},
                      {SOURCE_HORIZONTAL, BLEND_SUBTRACT, 1, 1, 0, 17, 60, 0, 80, 12}});
    const int width = 40;
    const int height = 24;
    std::vector<uint32_t> whole(static_cast<size_t>(width) * height);
    ASSERT_EQ(gradient_render_pixels(&scene.list, whole.data(), width, height, 4 * width), 0);
    const int left = 7;
    const int top = 5;
    const int part_width = 21;
    const int part_height = 11;
    std::vector<uint32_t> part(static_cast<size_t>(part_width) * part_height);
    ASSERT_EQ(gradient_render_region(&scene.list, part.data(), part_width, part_height, 4 * part_width, left, top),
              0);
    for (int j = 0; j < part_height; ++j) {
        for (int i = 0; i < part_width; ++i) {
            ASSERT_EQ(part[static_cast<size_t>(j) * part_width + i],
                      whole[static_cast<size_t>(top + j) * width + left + i])
                << "(" << i << ", " << j << ")";
        }
    }
}

// Rows 3 pixels apart beyond a row of 5 (an odd width leaves the kernel's
// last vector of each row partly outside it): the gaps keep their bytes.
TEST(PixelRendererTest, WideStrideLeavesTheGapsAlone) {
    const std::vector<SourceArgs> sources{{SOURCE_POINT, BLEND_ADD, 1, 1, 2, 1, 255, 128, 0, 6}};
    const ScopedList scene(sources);
    const int width = 5;
    const int height = 4;
    const int row_pixels = width + 3;
    std::vector<uint32_t> pixels(static_cast<size_t>(row_pixels) * height, canary_pixel);
    ASSERT_EQ(gradient_render_pixels(&scene.list, pixels.data(), width, height, 4 * row_pixels), 0);
    EXPECT_EQ(image_of_pixels(pixels, width, height, row_pixels).bytes, reference_picture(sources, width, height).bytes);
    for (int y = 0; y < height; ++y) {
        for (int x = width; x < row_pixels; ++x) {
            EXPECT_EQ(pixels[static_cast<size_t>(y) * row_pixels + x], canary_pixel) << "gap at (" << x << ", " << y << ")";
        }
    }
}

struct RefusedCase {
    const char* what;
    bool null_list;
    bool null_pixels;
    int32_t width;
    int32_t height;
    int32_t stride;
    int32_t left;
    int32_t top;
};

std::ostream& operator<<(std::ostream& out, const RefusedCase& c) { return out << c.what; }

class RefusedTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedTest, ReturnsMinusOneAndWritesNothing) {
    const RefusedCase& c = GetParam();
    const ScopedList scene({{SOURCE_CONSTANT, BLEND_ADD, 1, 1, 100, 0, 255, 255, 255, 0}});
    std::vector<uint32_t> buffer(64, canary_pixel);
    const GradientSourceList* list = c.null_list ? nullptr : &scene.list;
    uint32_t* pixels = c.null_pixels ? nullptr : buffer.data();
    EXPECT_EQ(gradient_render_region(list, pixels, c.width, c.height, c.stride, c.left, c.top), -1);
    if (c.left == 0 && c.top == 0) {
        EXPECT_EQ(gradient_render_pixels(list, pixels, c.width, c.height, c.stride), -1);
    }
    for (uint32_t pixel : buffer) {
        ASSERT_EQ(pixel, canary_pixel);
    }
}

// A buffer of 64 pixels, more than any accepted case here would write.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedTest,
    ::testing::Values(RefusedCase{"a null list", true, false, 2, 2, 8, 0, 0},
                      RefusedCase{"a null buffer", false, true, 2, 2, 8, 0, 0},
                      RefusedCase{"width 0", false, false, 0, 2, 8, 0, 0},
                      RefusedCase{"a negative height", false, false, 2, -1, 8, 0, 0},
                      RefusedCase{"a stride below the row", false, false, 3, 2, 8, 0, 0},
                      RefusedCase{"a stride that is not whole pixels", false, false, 2, 2, 10, 0, 0},
                      RefusedCase{"a negative stride", false, false, 2, 2, -8, 0, 0},
                      RefusedCase{"a region past the last column", false, false, 2, 2, 8, INT_MAX - 1, 0},
                      // An extent beyond the address arithmetic can only arise
                      // where pointers are 32 bits wide; it is not tried here.
                      RefusedCase{"a region past the last row", false, false, 2, 2, 8, 0, INT_MAX}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return "case" + std::to_string(info.index); });

// A region whose left + width is exactly INT32_MAX is accepted.
TEST(PixelRendererTest, RegionUpToTheLimitIsAccepted) {
    const std::vector<SourceArgs> sources{{SOURCE_VERTICAL, BLEND_ADD, 1, 1, INT_MAX, 0, 200, 100, 50, 4}};
    const ScopedList scene(sources);
    std::vector<uint32_t> pixels(3, canary_pixel);
    ASSERT_EQ(gradient_render_region(&scene.list, pixels.data(), 3, 1, 12, INT_MAX - 3, INT_MAX - 1), 0);
    EXPECT_EQ(image_of_pixels(pixels, 3, 1, 3).bytes, reference_region(sources, 3, 1, INT_MAX - 3, INT_MAX - 1).bytes);
}

// The output names the path that ran; a path asked for that the CPU lacks
// is reported as skipped (the widest narrower one ran in its place).
TEST(PixelRendererTest, NamesTheVectorPathInUse) {
    const char* asked = std::getenv("GRADIENT_SIMD");
    const std::string used = gradient_simd_path();
    std::printf("vector path in use: %s\n", used.c_str());
#define GRADIENT_PATH_NAME(name, lanes, feature, options) #name,
    const std::vector<std::string> paths{GRADIENT_VECTOR_PATHS(GRADIENT_PATH_NAME)};
#undef GRADIENT_PATH_NAME
    EXPECT_NE(std::find(paths.begin(), paths.end(), used), paths.end()) << used;
    if (asked != nullptr && used != asked) {
        GTEST_SKIP() << "the CPU lacks " << asked << "; " << used << " ran instead";
    }
}

// A rendering whose plan cannot have its memory fails as refused arguments
// do: -1 and not a pixel written, from every renderer of the core.
TEST(PixelRendererTest, PlanWithoutMemoryWritesNothing) {
    const ScopedList scene({{SOURCE_POINT, BLEND_ADD, 1, 1, 2, 1, 255, 128, 0, 6}});
    GradientWorkers* workers = gradient_workers_start(2);
    ASSERT_NE(workers, nullptr);
    std::vector<uint32_t> pixels(16, canary_pixel);
    std::vector<int32_t> sums(48, 7);
    fail_nth_allocation(1);
    EXPECT_EQ(gradient_render_pixels(&scene.list, pixels.data(), 4, 4, 16), -1);
    fail_nth_allocation(1);
    EXPECT_EQ(gradient_workers_render(workers, &scene.list, pixels.data(), 4, 4, 16, 0, 0), -1);
    fail_nth_allocation(1);
    EXPECT_EQ(gradient_accumulate_region(&scene.list, sums.data(), 4, 4, 48, 0, 0, 1), -1);
    allow_allocations();
    gradient_workers_stop(workers);
    EXPECT_EQ(pixels, std::vector<uint32_t>(16, canary_pixel));
    EXPECT_EQ(sums, std::vector<int32_t>(48, 7));
}

}  // namespace
