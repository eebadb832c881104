// The memory that renderings keep for later ones: within the bound a program
// sets, freed at once when the bound falls or on release, and never a
// change of pixels.
#include "core.h"
#include "core_picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// A point source whose reach is worth a table of its terms.
const std::vector<SourceArgs> wide_point = {{SOURCE_POINT, BLEND_ADD, 1, 1.5f, 128, 128, 255, 90, 30, 100}};

class KeptMemoryTest : public ::testing::Test {
protected:
    void SetUp() override { gradient_release_kept_memory(); }
    void TearDown() override { gradient_set_kept_memory(GRADIENT_KEPT_MEMORY_DEFAULT); }

    std::vector<uint32_t> rendered() {
        std::vector<uint32_t> pixels(256 * 256);
        EXPECT_EQ(gradient_render_pixels(&scene.list, pixels.data(), 256, 256, 4 * 256), 0);
        return pixels;
    }

    const ScopedList scene{wide_point};
};

TEST_F(KeptMemoryTest, KeptWithinTheBoundAndReleased) {
    const std::vector<uint32_t> first = rendered();
    const int64_t kept = gradient_kept_memory();
    EXPECT_GT(kept, 0);
    EXPECT_LE(kept, GRADIENT_KEPT_MEMORY_DEFAULT);
    EXPECT_EQ(rendered(), first);  // from the kept block
    EXPECT_EQ(gradient_kept_memory(), kept);

    gradient_release_kept_memory();
    EXPECT_EQ(gradient_kept_memory(), 0);

    // A bound below the block frees it at once, and keeps none after.
    rendered();
    ASSERT_EQ(gradient_set_kept_memory(kept - 1), 0);
    EXPECT_EQ(gradient_kept_memory(), 0);
    EXPECT_EQ(rendered(), first);
    EXPECT_EQ(gradient_kept_memory(), 0);

    ASSERT_EQ(gradient_set_kept_memory(0), 0);
    EXPECT_EQ(rendered(), first);
    EXPECT_EQ(gradient_kept_memory(), 0);

    ASSERT_EQ(gradient_set_kept_memory(kept), 0);
    EXPECT_EQ(rendered(), first);
    EXPECT_EQ(gradient_kept_memory(), kept);
}

TEST_F(KeptMemoryTest, ANegativeBoundIsRefused) {
    EXPECT_EQ(gradient_set_kept_memory(-1), -1);
    EXPECT_STREQ(gradient_refusal(), "bytes must be at least 0, not -1");
    EXPECT_EQ(gradient_refusal_kind(), GRADIENT_REFUSED_ARGUMENT);
}

}  // namespace
