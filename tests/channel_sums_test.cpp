// Channel sums: what a list adds to kept sums and takes away again, and the
// pixels resolved from them, against the oracle's sums and the pixel
// renderer; the arguments refused with not one byte written. Run once a
// vector path, as the pixel renderer's suites are.
#include "core_picture.h"
#include "random_scene.h"
#include "reference_law.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int32_t canary_sum = 0x5AA55AA5;

// Sums of width x height pixels, rows row_units int32 apart (at least
// 3 * width), all set to value.
struct Sums {
    int width;
    int height;
    int row_units;
    std::vector<int32_t> values;
    Sums(int w, int h, int units, int32_t value)
        : width(w), height(h), row_units(units), values(static_cast<size_t>(units) * h, value) {}
    int32_t stride() const { return 4 * row_units; }
    // The pixels' sums without the gaps between rows.
    std::vector<int32_t> packed() const {
        std::vector<int32_t> out;
        for (int j = 0; j < height; ++j) {
            out.insert(out.end(), values.begin() + j * row_units, values.begin() + j * row_units + 3 * width);
        }
        return out;
    }
};

int32_t accumulate(const std::vector<SourceArgs>& sources, Sums* sums, int32_t left, int32_t top, int32_t sign) {
    const ScopedList list(sources);
    return gradient_accumulate_region(&list.list, sums->values.data(), sums->width, sums->height, sums->stride(),
                                      left, top, sign);
}

std::vector<uint32_t> resolved(const Sums& sums) {
    std::vector<uint32_t> pixels(static_cast<size_t>(sums.width) * sums.height, canary_pixel);
    EXPECT_EQ(gradient_resolve(sums.values.data(), sums.width, sums.height, sums.stride(), pixels.data(),
                               4 * sums.width),
              0);
    return pixels;
}

// A list split at random into two that keep its order, each accumulated into
// zeroed sums: the sums are the oracle's, unclamped, and resolve to the
// pixel renderer's picture of the whole list. Regions of up to three chunks
// of the kernel's columns, at offsets either side of the sources, and rows
// with gaps between them, which must keep their values.
TEST(ChannelSumsTest, AnySplitAddsUpToTheWholePicture) {
    std::mt19937 random(1905);
    for (int round = 0; round < 30; ++round) {
        const int width = 1 + static_cast<int>(random() % 700);
        const int height = 1 + static_cast<int>(random() % 6);
        const auto left = static_cast<int32_t>(random() % 500) - 250;
        const auto top = static_cast<int32_t>(random() % 100) - 50;
        const std::vector<SourceArgs> whole = random_wide_scene(random, width, 100);
        std::vector<SourceArgs> part[2];
        for (const SourceArgs& s : whole) {
            part[random() % 2].push_back(s);
        }

        Sums sums(width, height, 3 * width + 5, 0);
        for (const std::vector<SourceArgs>& p : part) {
            ASSERT_EQ(accumulate(p, &sums, left, top, 1), 0);
        }
        ASSERT_EQ(sums.packed(), reference_sums(whole, width, height, left, top)) << "round " << round;
        for (int j = 0; j < height; ++j) {
            for (int k = 3 * width; k < sums.row_units; ++k) {
                ASSERT_EQ(sums.values[static_cast<size_t>(j) * sums.row_units + k], 0) << "gap in row " << j;
            }
        }
        EXPECT_EQ(resolved(sums), region_pixels(whole, width, height, left, top)) << "round " << round;
    }
}

// A list added to sums of any values and taken away again leaves them as
// they were, bit for bit: extreme fields whose contributions wrap and
// overflow included, across the 32-bit ends of the columns and rows.
TEST(ChannelSumsTest, TakingAwayUndoesAdding) {
    std::mt19937 random(2005);
    const std::vector<std::vector<SourceArgs>> scenes{
        {{SOURCE_POINT, BLEND_ADD, -3e38f, 3.0f, 10, 2, INT_MAX, INT_MIN, 77, INT_MAX},
         {SOURCE_CONSTANT, BLEND_SUBTRACT, 1e30f, 1, 40, 0, INT_MAX, 255, INT_MIN, 0},
         {SOURCE_VERTICAL, BLEND_ADD, 1, -2.0f, INT_MIN, 0, 255, 255, 255, 5},
         {SOURCE_HORIZONTAL, BLEND_SUBTRACT, 2, 0.5f, 0, INT_MAX, 9, 900, -4, 100}},
        random_wide_scene(random, 300, 8)};
    for (const std::vector<SourceArgs>& scene : scenes) {
        for (const int32_t left : {INT_MIN, -150, INT_MAX - 300}) {
            Sums sums(300, 8, 900, 0);
            for (int32_t& value : sums.values) {
                value = static_cast<int32_t>(random());
            }
            const std::vector<int32_t> before = sums.values;
            ASSERT_EQ(accumulate(scene, &sums, left, INT_MAX - 8, 1), 0);
            ASSERT_EQ(accumulate(scene, &sums, left, INT_MAX - 8, -1), 0);
            EXPECT_EQ(sums.values, before) << "left " << left;
        }
    }
}

// One source of a 1080p scene of sixteen moves: taken away at its old place
// and added at its new one, the kept sums resolve to the picture of the
// scene with the source moved.
TEST(ChannelSumsTest, MovingOneSourceGivesTheNewPicture) {
    std::mt19937 random(16);
    std::vector<SourceArgs> scene;
    while (scene.size() < 16) {
        for (const SourceArgs& s : random_wide_scene(random, 1920, 1080)) {
            if (scene.size() < 16) {
                scene.push_back(s);
            }
        }
    }
    scene[5] = {SOURCE_POINT, BLEND_ADD, 1, 1.5f, 700, 500, 255, 30, 90, 400};
    Sums sums(1920, 1080, 3 * 1920, 0);
    ASSERT_EQ(accumulate(scene, &sums, 0, 0, 1), 0);

    std::vector<SourceArgs> moved = scene;
    moved[5].x = 1650;
    moved[5].y = 980;
    ASSERT_EQ(accumulate({scene[5]}, &sums, 0, 0, -1), 0);
    ASSERT_EQ(accumulate({moved[5]}, &sums, 0, 0, 1), 0);
    EXPECT_EQ(resolved(sums), region_pixels(moved, 1920, 1080, 0, 0));
}

struct RefusedSums {
    const char* what;
    bool null_list;
    bool null_sums;
    int32_t width;
    int32_t height;
    int32_t sums_stride;
    int32_t left;
    int32_t top;
    int32_t sign;
};

std::ostream& operator<<(std::ostream& out, const RefusedSums& c) { return out << c.what; }

class RefusedSumsTest : public ::testing::TestWithParam<RefusedSums> {};

// Sums of 64 int32, more than any accepted case here would write.
TEST_P(RefusedSumsTest, AccumulateReturnsMinusOneAndWritesNothing) {
    const RefusedSums& c = GetParam();
    const ScopedList scene({{SOURCE_CONSTANT, BLEND_ADD, 1, 1, 100, 0, 255, 255, 255, 0}});
    std::vector<int32_t> sums(64, canary_sum);
    EXPECT_EQ(gradient_accumulate_region(c.null_list ? nullptr : &scene.list, c.null_sums ? nullptr : sums.data(),
                                         c.width, c.height, c.sums_stride, c.left, c.top, c.sign),
              -1);
    EXPECT_EQ(sums, std::vector<int32_t>(64, canary_sum));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedSumsTest,
    ::testing::Values(RefusedSums{"a null list", true, false, 2, 2, 24, 0, 0, 1},
                      RefusedSums{"null sums", false, true, 2, 2, 24, 0, 0, 1},
                      RefusedSums{"width 0", false, false, 0, 2, 24, 0, 0, 1},
                      RefusedSums{"a negative height", false, false, 2, -1, 24, 0, 0, 1},
                      RefusedSums{"a stride below the row", false, false, 2, 2, 20, 0, 0, 1},
                      RefusedSums{"a stride that is not whole int32", false, false, 2, 2, 26, 0, 0, 1},
                      RefusedSums{"a negative stride", false, false, 2, 2, -24, 0, 0, 1},
                      RefusedSums{"sign 0", false, false, 2, 2, 24, 0, 0, 0},
                      RefusedSums{"sign 2", false, false, 2, 2, 24, 0, 0, 2},
                      RefusedSums{"sign -2", false, false, 2, 2, 24, 0, 0, -2},
                      RefusedSums{"a region past the last column", false, false, 2, 2, 24, INT_MAX - 1, 0, 1},
                      RefusedSums{"a region past the last row", false, false, 2, 2, 24, 0, INT_MAX, -1}),
    [](const ::testing::TestParamInfo<RefusedSums>& info) { return "case" + std::to_string(info.index); });

// Resolving: a bad size or either stride refused, nothing written.
TEST(ChannelSumsTest, ResolveRefusesWhatItCannotRead) {
    const std::vector<int32_t> sums(64, 100);
    struct Case {
        const char* what;
        int32_t width, height, sums_stride, stride;
        bool null_sums, null_pixels;
    };
    for (const Case& c : {Case{"null sums", 2, 2, 24, 8, true, false}, Case{"null pixels", 2, 2, 24, 8, false, true},
                          Case{"height 0", 2, 0, 24, 8, false, false},
                          Case{"a sums stride below the row", 2, 2, 23, 8, false, false},
                          Case{"a sums stride of part of an int32", 3, 2, 38, 12, false, false},
                          Case{"a pixel stride below the row", 2, 2, 24, 4, false, false},
                          Case{"a pixel stride that is not whole pixels", 2, 2, 24, 9, false, false}}) {
        std::vector<uint32_t> pixels(64, canary_pixel);
        EXPECT_EQ(gradient_resolve(c.null_sums ? nullptr : sums.data(), c.width, c.height, c.sums_stride,
                                   c.null_pixels ? nullptr : pixels.data(), c.stride),
                  -1)
            << c.what;
        EXPECT_EQ(pixels, std::vector<uint32_t>(64, canary_pixel)) << c.what;
    }
}

// The clamp comes only at the resolve: sums far outside 0-255 and at the
// 32-bit ends, in the first four pixels (which the renderer packs together)
// and in the fifth.
TEST(ChannelSumsTest, ResolveClampsEachSum) {
    const std::vector<int32_t> sums{INT_MIN, -1, 0,   255, 256, INT_MAX, 17,  128, 254,
                                    65536,   -32769, 32768, INT_MAX, 300, INT_MIN};
    std::vector<uint32_t> pixels(5, canary_pixel);
    ASSERT_EQ(gradient_resolve(sums.data(), 5, 1, 60, pixels.data(), 20), 0);
    EXPECT_EQ(pixels,
              (std::vector<uint32_t>{0xFF000000u, 0xFFFFFFFFu, 0xFF1180FEu, 0xFFFF00FFu, 0xFFFFFF00u}));
}

}  // namespace
