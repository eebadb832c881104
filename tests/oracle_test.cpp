// The renderers against the oracle on scenes that no one drew by hand: random
// scenes within the 32-bit range, and scenes of extreme field values whose
// arithmetic leaves it (run these under the sanitizers).
#include "core_picture.h"
#include "random_scene.h"
#include "reference_law.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

// Each renderer's picture on a background of (1, 2, 3), a colour that no
// test scene gives, so that a pixel left unwritten shows; the renderers' names
// go to failure messages.
struct RenderedPicture {
    std::string renderer;
    RgbImage image;
};

std::vector<RenderedPicture> render(const std::vector<SourceArgs>& sources, int width, int height) {
    std::vector<RenderedPicture> pictures;
    for (const PictureRenderer& renderer : picture_renderers()) {
        pictures.push_back({renderer.name, renderer.picture(sources, width, height, {1, 2, 3})});
    }
    return pictures;
}

// An odd width leaves the kernel's last vector of each row (of 2, 4 or 8
// lanes) partly outside the bitmap.
TEST(OracleTest, RandomScenesMatchTheLaw) {
    std::mt19937 random(20050805);
    for (int scene = 0; scene < 200; ++scene) {
        const std::vector<SourceArgs> sources = random_scene(random);
        const RgbImage expected = reference_picture(sources, 41, 30);
        for (const RenderedPicture& picture : render(sources, 41, 30)) {
            ASSERT_EQ(picture.image.bytes, expected.bytes) << picture.renderer << ", scene " << scene;
        }
    }
}

constexpr float inf_f = std::numeric_limits<float>::infinity();
constexpr float nan_f = std::numeric_limits<float>::quiet_NaN();
constexpr float max_f = std::numeric_limits<float>::max();

struct ExtremeCase {
    const char* what;
    std::vector<SourceArgs> sources;
};

std::ostream& operator<<(std::ostream& out, const ExtremeCase& c) { return out << c.what; }

class ExtremeTest : public ::testing::TestWithParam<ExtremeCase> {};

TEST_P(ExtremeTest, MatchesTheLaw) {
    const std::vector<SourceArgs>& sources = GetParam().sources;
    const RgbImage expected = reference_picture(sources, 7, 5);
    for (const RenderedPicture& picture : render(sources, 7, 5)) {
        EXPECT_EQ(picture.image.bytes, expected.bytes) << picture.renderer;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExtremeTest,
    ::testing::Values(
        ExtremeCase{"positions at the ends of the range, so x - px and y - py wrap",
                    {{SOURCE_POINT, BLEND_ADD, 1, 1, INT_MIN, INT_MAX, 255, 255, 255, INT_MAX},
                     {SOURCE_HORIZONTAL, BLEND_ADD, 1, 1, INT_MAX, INT_MIN, 9, 8, 7, INT_MAX},
                     {SOURCE_VERTICAL, BLEND_SUBTRACT, 1, 1, INT_MIN, 0, 5, 6, 7, INT_MAX},
                     {SOURCE_VERTICAL, BLEND_ADD, 1, 1, INT_MIN + 3, 0, 5, 6, 7, INT_MAX}}},
        ExtremeCase{"extreme radii and colours",
                    {{SOURCE_POINT, BLEND_ADD, 1, 1, 3, 2, INT_MAX, INT_MIN, INT_MAX, INT_MIN},
                     {7, BLEND_ADD, 1, 1, 0, 0, INT_MAX, INT_MIN, 1, INT_MAX},
                     {7, BLEND_SUBTRACT, 1, 1, 0, 0, INT_MIN, INT_MAX, -1, -INT_MAX},
                     {SOURCE_CONSTANT, BLEND_ADD, 1, 1, INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MAX, INT_MIN}}},
        ExtremeCase{"huge scales: products beyond 32 and 64 bits",
                    {{SOURCE_POINT, BLEND_ADD, -4294967296.0f, 1, 1, 1, 100, 1, 255, 10},
                     {SOURCE_POINT, BLEND_ADD, -1e30f, 1, 4, 3, 100, 1, 255, 10},
                     {SOURCE_HORIZONTAL, BLEND_SUBTRACT, max_f, 1, 0, 2, 3, 2, 1, 100},
                     {SOURCE_VERTICAL, BLEND_ADD, -max_f, 40, 0, 2, 3, 2, 1, 100}}},
        ExtremeCase{"infinite and NaN scales and exponents",
                    {{SOURCE_POINT, BLEND_ADD, inf_f, 1, 2, 2, 255, 0, 7, 10},
                     {SOURCE_POINT, BLEND_SUBTRACT, -inf_f, 2, 5, 1, 255, 0, 7, 10},
                     {SOURCE_POINT, BLEND_ADD, nan_f, 1, 0, 0, 255, 0, 7, 10},
                     {SOURCE_POINT, BLEND_ADD, 1, nan_f, 3, 3, 255, 0, 7, 10},
                     {SOURCE_POINT, BLEND_ADD, 1, inf_f, 3, 3, 255, 0, 7, 10},
                     {SOURCE_POINT, BLEND_ADD, 1, -inf_f, 6, 4, 255, 0, 7, 10},
                     {SOURCE_CONSTANT, BLEND_ADD, 1, 1, 40, 0, 255, 255, 255, 0}}},
        ExtremeCase{"negative exponents reach infinity at the source",
                    {{SOURCE_POINT, BLEND_ADD, 1, -1, 2, 2, 255, 0, 7, 10},
                     {SOURCE_HORIZONTAL, BLEND_SUBTRACT, 1, -3, 0, 1, 255, 0, 7, 10},
                     {SOURCE_CONSTANT, BLEND_ADD, 1, -1, 100, 0, 255, 255, 255, 0}}},
        // Intensity 1 at distance 0 (kind 7): products of exactly INT_MIN and
        // INT_MAX, and +2^31 when a subtraction negates INT_MIN; then
        // intensities just above 1 (a tiny negative scale), whose products
        // pass 2^31.
        ExtremeCase{"products at the edges of the 32-bit range",
                    {{7, BLEND_ADD, 1, 1, 0, 0, INT_MIN, INT_MAX, 1, 5},
                     {7, BLEND_SUBTRACT, 1, 1, 0, 0, INT_MIN, INT_MAX, INT_MIN, 5},
                     {SOURCE_POINT, BLEND_ADD, -1e-6f, 1, 2, 2, INT_MAX, INT_MIN, INT_MAX, 10},
                     {SOURCE_POINT, BLEND_SUBTRACT, -1e-6f, 1, 5, 1, INT_MAX, INT_MIN, INT_MAX, 10}}},
        ExtremeCase{"channel sums that wrap at 32 bits",
                    {{7, BLEND_ADD, 1, 1, 0, 0, INT_MAX, INT_MAX, 5, 1},
                     {7, BLEND_ADD, 1, 1, 0, 0, INT_MAX, 1, 5, 1},
                     {7, BLEND_ADD, 1, 1, 0, 0, 3, 1, 5, 1},
                     {7, BLEND_SUBTRACT, 1, 1, 0, 0, INT_MIN, INT_MIN, INT_MIN, 1}}}),
    [](const ::testing::TestParamInfo<ExtremeCase>& info) {
        return "case" + std::to_string(info.index);
    });

// Products beyond 32 bits keep the low 32 bits of their 64-bit truncation;
// beyond 64 bits, or not finite, they give 0.
TEST(ExtremeTest, ProductsBeyondThirtyTwoBits) {
    // Distance 1 makes the falloff equal the scale: intensity 1 + 2^32.
    const std::vector<SourceArgs> low_bits{
        {SOURCE_POINT, BLEND_ADD, -4294967296.0f, 1, 1, 0, 100, 1, 0, 1}};
    for (const RenderedPicture& picture : render(low_bits, 1, 1)) {
        EXPECT_EQ(picture.image.at(0, 0), (Rgb{100, 1, 0})) << picture.renderer;
    }

    const std::vector<SourceArgs> beyond_64_bits{
        {SOURCE_CONSTANT, BLEND_ADD, 1, 1, 100, 0, 50, 60, 70, 0},
        {SOURCE_POINT, BLEND_ADD, -1e30f, 1, 1, 0, 100, 1, 0, 1}};
    for (const RenderedPicture& picture : render(beyond_64_bits, 1, 1)) {
        EXPECT_EQ(picture.image.at(0, 0), (Rgb{50, 60, 70})) << picture.renderer;
    }

    // INT_MAX + INT_MAX + 3 wraps to 1.
    const std::vector<SourceArgs> wrapping_sum{
        {7, BLEND_ADD, 1, 1, 0, 0, INT_MAX, 0, 0, 1},
        {7, BLEND_ADD, 1, 1, 0, 0, INT_MAX, 0, 0, 1},
        {7, BLEND_ADD, 1, 1, 0, 0, 3, 0, 0, 1}};
    for (const RenderedPicture& picture : render(wrapping_sum, 1, 1)) {
        EXPECT_EQ(picture.image.at(0, 0), (Rgb{1, 0, 0})) << picture.renderer;
    }
}

}  // namespace
