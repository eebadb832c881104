// render_gradient's own rules, beyond the pixels it shares with the pixel
// renderer: null arguments, empty bitmaps and a plan without memory write
// nothing, and rows longer than it computes at once are still the law's.
#include "engine_picture.h"
#include "failing_malloc.h"
#include "gradient.h"
#include "reference_law.h"

#include <allegro.h>
#include <gtest/gtest.h>

namespace {

// A list of one source that reaches every pixel and a 3 x 2 bitmap of
// (1, 2, 3), a colour the source does not give, so that a written pixel shows.
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        source_list_init(&list);
        source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1, 1, 1, 1, 255, 255, 255, 10);
        bitmap = create_bitmap_ex(32, 3, 2);
        clear_to_color(bitmap, makecol(1, 2, 3));
    }
    void TearDown() override {
        destroy_bitmap(bitmap);
        source_list_clear(&list);
    }
    GradientSourceList list;
    BITMAP* bitmap = nullptr;
};

TEST_F(RenderTest, NullArgumentsAndEmptyBitmapsWriteNothing) {

    render_gradient(bitmap, nullptr);
    render_gradient(nullptr, &list);
    EXPECT_EQ(image_of_bitmap(bitmap).at(2, 1), (Rgb{1, 2, 3}));

    // A sub-bitmap of width 0 shares its parent's memory: nothing may land there.
    BITMAP* empty = create_sub_bitmap(bitmap, 0, 0, 0, 2);
    render_gradient(empty, &list);
    EXPECT_EQ(image_of_bitmap(bitmap).at(0, 0), (Rgb{1, 2, 3}));
    destroy_bitmap(empty);
}

// The picture's plan is the one allocation of a rendering: when it cannot be
// had, the bitmap keeps every pixel it had.
TEST_F(RenderTest, PlanWithoutMemoryWritesNothing) {
    fail_nth_allocation(1);
    render_gradient(bitmap, &list);
    allow_allocations();
    const RgbImage picture = image_of_bitmap(bitmap);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(picture.at(x, y), (Rgb{1, 2, 3})) << x << ", " << y;
        }
    }
}

// 4096 pixels are computed at once: a longer row goes in spans, and a
// vertical source and a point reach across the first span's end.
TEST(RenderRowsTest, LongerThanTheBufferAreTheLaws) {
    const std::vector<SourceArgs> sources{{SOURCE_VERTICAL, BLEND_ADD, 1, 2, 4096, 0, 200, 40, 90, 30},
                                          {SOURCE_POINT, BLEND_ADD, 1, 1, 4092, 1, 30, 250, 60, 25},
                                          {SOURCE_HORIZONTAL, BLEND_SUBTRACT, 1, 1, 0, 2, 60, 0, 0, 3}};
    EXPECT_EQ(engine_picture(sources, 4096 + 40, 3, {1, 2, 3}).bytes,
              reference_picture(sources, 4096 + 40, 3).bytes);
}

}  // namespace
