// Escape during a rendering: the rest of each row is skipped while it is
// down. A bitmap whose putpixel is replaced records which pixels are written
// and presses or releases Escape at chosen pixels.
#include "gradient.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using Pixel = std::pair<int, int>;

std::vector<Pixel> written;
Pixel press_after{-1, -1};
Pixel release_after{-1, -1};

void recording_putpixel(BITMAP*, int x, int y, int) {
    written.emplace_back(x, y);
    if (Pixel{x, y} == press_after) {
        key[KEY_ESC] = 1;
    }
    if (Pixel{x, y} == release_after) {
        key[KEY_ESC] = 0;
    }
}

class EscapeTest : public ::testing::Test {
protected:
    void SetUp() override {
        bitmap = create_bitmap_ex(32, 6, 5);
        vtable = *bitmap->vtable;
        vtable.putpixel = recording_putpixel;
        bitmap->vtable = &vtable;
        source_list_init(&list);
        source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1, 1, 2, 2, 255, 0, 0, 4);
        written.clear();
        press_after = release_after = {-1, -1};
        key[KEY_ESC] = 0;
    }
    void TearDown() override {
        key[KEY_ESC] = 0;
        source_list_clear(&list);
        destroy_bitmap(bitmap);
    }

    // The pixels a full 6 x 5 rendering writes, rows first.
    static std::vector<Pixel> whole_rows(int from_row, int to_row) {
        std::vector<Pixel> pixels;
        for (int y = from_row; y < to_row; ++y) {
            for (int x = 0; x < 6; ++x) {
                pixels.emplace_back(x, y);
            }
        }
        return pixels;
    }

    BITMAP* bitmap = nullptr;
    GFX_VTABLE vtable{};
    GradientSourceList list{};
};

TEST_F(EscapeTest, HeldThroughoutWritesOnlyColumnZero) {
    key[KEY_ESC] = 1;
    render_gradient(bitmap, &list);
    EXPECT_EQ(written, (std::vector<Pixel>{{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}));

    key[KEY_ESC] = 0;
    written.clear();
    render_gradient(bitmap, &list);
    EXPECT_EQ(written, whole_rows(0, 5));
}

// Pressed at (3, 1): row 1 ends there and row 2 gets column 0 only; released
// at (0, 3), before the test that follows that pixel, so row 3 goes on whole.
TEST_F(EscapeTest, PressedAndReleasedMidway) {
    press_after = {3, 1};
    release_after = {0, 3};
    render_gradient(bitmap, &list);

    std::vector<Pixel> expected = whole_rows(0, 1);
    expected.insert(expected.end(), {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {0, 2}});
    const std::vector<Pixel> last_rows = whole_rows(3, 5);
    expected.insert(expected.end(), last_rows.begin(), last_rows.end());
    EXPECT_EQ(written, expected);
}

// A band's pixels are all computed before the first is written: those after
// the press stay unwritten though they were computed.
TEST_F(EscapeTest, ComputedPixelsAfterThePressAreNotWritten) {
    press_after = {2, 1};
    release_after = {0, 2};
    render_gradient(bitmap, &list);

    std::vector<Pixel> expected = whole_rows(0, 1);
    expected.insert(expected.end(), {{0, 1}, {1, 1}, {2, 1}});
    const std::vector<Pixel> last_rows = whole_rows(2, 5);
    expected.insert(expected.end(), last_rows.begin(), last_rows.end());
    EXPECT_EQ(written, expected);
}

// An odd width: the kernel's last vector of each row reaches beyond the
// bitmap, and what it computes there is never written.
TEST_F(EscapeTest, OddWidthWritesEachPixelOnce) {
    BITMAP* odd = create_bitmap_ex(32, 5, 2);
    GFX_VTABLE odd_vtable = *odd->vtable;
    odd_vtable.putpixel = recording_putpixel;
    odd->vtable = &odd_vtable;
    render_gradient(odd, &list);
    destroy_bitmap(odd);
    EXPECT_EQ(written, (std::vector<Pixel>{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0},
                                           {0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}));
}

// A row longer than the renderer computes at once (4096 pixels) is taken a
// span at a time: Escape in the first span skips the spans after it too.
TEST_F(EscapeTest, PressedInARowLongerThanTheBuffer) {
    constexpr int width = 4096 + 100;
    BITMAP* wide = create_bitmap_ex(32, width, 2);
    GFX_VTABLE wide_vtable = *wide->vtable;
    wide_vtable.putpixel = recording_putpixel;
    wide->vtable = &wide_vtable;
    press_after = {5, 0};
    release_after = {0, 1};
    render_gradient(wide, &list);
    destroy_bitmap(wide);

    std::vector<Pixel> expected{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}};
    for (int x = 0; x < width; ++x) {
        expected.emplace_back(x, 1);
    }
    EXPECT_EQ(written, expected);
}

}  // namespace
