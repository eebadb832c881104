// The two example pictures at 640 x 480: sample pixels, every pixel against
// the oracle, and the checked-in golden images.
#include "engine_picture.h"
#include "example_scenes.h"
#include "golden.h"
#include "reference_law.h"
#include "scenes.h"

#include <allegro.h>
#include <gtest/gtest.h>


namespace {

using SceneBuilder = void (*)(GradientSourceList*);

// Builds the scene's list, renders it into a 32-bit 640 x 480 bitmap and copies the result out
// before the bitmap and the list are freed, so the returned image outlives both.
RgbImage render_scene(SceneBuilder build) {
    GradientSourceList list;
    build(&list);
    BITMAP* bitmap = create_bitmap_ex(32, 640, 480);
    render_gradient(bitmap, &list);
    RgbImage image = image_of_bitmap(bitmap);
    destroy_bitmap(bitmap);
    source_list_clear(&list);
    return image;
}

class ExampleTest : public ::testing::Test {
protected:
    // Each scene is rendered once for the whole suite, and every test reads the same two images,
    // so no test should change them.
    static void SetUpTestSuite() {
        first = new RgbImage(render_scene(build_base_scene));
        second = new RgbImage(render_scene(build_second_scene));
    }
    static void TearDownTestSuite() {
        delete first;
        delete second;
    }
    static RgbImage* first;
    static RgbImage* second;
};
// These stay null until SetUpTestSuite runs.
RgbImage* ExampleTest::first = nullptr;
RgbImage* ExampleTest::second = nullptr;

TEST_F(ExampleTest, SamplePixels) {
    EXPECT_EQ(first->at(0, 0), (Rgb{255, 255, 152}));
    EXPECT_EQ(first->at(639, 479), (Rgb{102, 255, 153}));
    EXPECT_EQ(first->at(320, 240), (Rgb{152, 203, 255}));
    // Blue sums to 357 before 255 is taken away: the clamp comes last.
    EXPECT_EQ(second->at(320, 240), (Rgb{0, 0, 102}));
}

TEST_F(ExampleTest, EveryPixelFollowsTheLaw) {
    // The byte vectors are compared whole, so a single differing pixel or a size mismatch fails
    // the test.
    EXPECT_EQ(first->bytes, reference_picture(first_example_sources(), 640, 480).bytes);
    EXPECT_EQ(second->bytes, reference_picture(second_example_sources(), 640, 480).bytes);
}

TEST_F(ExampleTest, MatchesGoldenImages) {
    EXPECT_TRUE(matches_golden(*first, "first_example"));
    EXPECT_TRUE(matches_golden(*second, "second_example"));
}

}  // namespace
