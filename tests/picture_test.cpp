// The kept picture: random runs of every kind of change, with only the box
// each change names resolved onto a screen, against the pixel renderer's
// picture of the current sources and the oracle; the 32-bit ends; the
// arguments refused with not one byte written; and one source's term.
// Run once a vector path, as the pixel renderer's suites are.
#include "core_picture.h"
#include "failing_malloc.h"
#include "picture_check.h"
#include "random_scene.h"
#include "reference_law.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

static bool operator==(const GradientBox& a, const GradientBox& b) {
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}
static bool operator!=(const GradientBox& a, const GradientBox& b) { return !(a == b); }

namespace {

constexpr GradientBox canary_box{-7, -7, -7, -7};

int32_t wrapped(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

GradientSource record_of(const SourceArgs& args) {
    const SourceArgs s = stored({args})[0];
    return GradientSource{s.kind, s.mode, s.scale, s.exponent, s.x, s.y, s.red, s.green, s.blue, s.radius, nullptr};
}

// A scene as records and as the calls that made them, oldest first.
struct Scene {
    std::vector<SourceArgs> args;
    std::vector<GradientSource> records() const {
        std::vector<GradientSource> out;
        for (const SourceArgs& a : args) {
            out.push_back(record_of(a));
        }
        return out;
    }
};

// A kept picture and a screen onto which only the boxes that changes name
// are resolved.
struct Kept {
    int32_t width, height, left, top;
    GradientPicture* picture;
    std::vector<uint32_t> screen;
    Kept(const std::vector<SourceArgs>& args, int32_t w, int32_t h, int32_t l, int32_t t)
        : width(w), height(h), left(l), top(t), picture(nullptr), screen(static_cast<size_t>(w) * h, canary_pixel) {
        const ScopedList list(args);
        picture = gradient_picture_start(&list.list, w, h, l, t);
        EXPECT_NE(picture, nullptr);
        EXPECT_EQ(gradient_picture_resolve(picture, nullptr, screen.data(), 4 * w), 0);
    }
    ~Kept() { gradient_picture_stop(picture); }
    Kept(const Kept&) = delete;
    Kept& operator=(const Kept&) = delete;

    // Sets source index (null: removes it) and resolves what it names.
    void set(int32_t index, const GradientSource* source) {
        GradientBox changed = canary_box;
        ASSERT_EQ(gradient_picture_set(picture, index, source, &changed), 0);
        ASSERT_GE(changed.width, 0);
        ASSERT_GE(changed.height, 0);
        if (changed.width == 0 || changed.height == 0) {
            ASSERT_EQ(changed.width, 0);
            ASSERT_EQ(changed.height, 0);
            return;
        }
        ASSERT_GE(changed.left, 0);
        ASSERT_GE(changed.top, 0);
        ASSERT_LE(changed.left, width - changed.width);
        ASSERT_LE(changed.top, height - changed.height);
        uint32_t* corner = screen.data() + static_cast<size_t>(changed.top) * width + changed.left;
        ASSERT_EQ(gradient_picture_resolve(picture, &changed, corner, 4 * width), 0);
    }
};

// A random source near the region (wrapping where the region lies at the
// 32-bit ends), now and then with a radius of 2^24 or more.
SourceArgs random_source(std::mt19937& random, int32_t width, int32_t height, int32_t left, int32_t top) {
    SourceArgs s = random_scene(random)[0];
    if (s.kind == SOURCE_CONSTANT) {
        return s;
    }
    s.x = wrapped(int64_t{left} + s.x * width / 40);
    s.y = wrapped(int64_t{top} + s.y * height / 30);
    s.radius *= 1 + static_cast<int32_t>(random() % 6);
    if (random() % 16 == 0) {
        const int32_t huge[] = {(1 << 24) - 1, 1 << 24, (1 << 24) + 3, INT_MAX, INT_MIN, 1 << 30};
        s.radius = huge[random() % 6];
        s.scale = random() % 2 == 0 ? 1.0f : 1e-7f;
    }
    return s;
}

// One change of a random kind to a random source, or an added or removed
// one; a drag moves one source a few times in a row.
void random_change(std::mt19937& random, Scene* scene, Kept* kept) {
    auto pick = [&random](int low, int high) {
        return low + static_cast<int>(random() % static_cast<unsigned>(high - low + 1));
    };
    std::vector<SourceArgs>& args = scene->args;
    const int what = pick(0, 9);
    if (what == 0 || args.empty()) {
        args.push_back(random_source(random, kept->width, kept->height, kept->left, kept->top));
        const GradientSource record = record_of(args.back());
        kept->set(static_cast<int32_t>(args.size() - 1), &record);
        return;
    }
    const auto index = static_cast<size_t>(random() % args.size());
    if (what == 1) {
        args.erase(args.begin() + static_cast<std::ptrdiff_t>(index));
        kept->set(static_cast<int32_t>(index), nullptr);
        return;
    }
    // A drag is mostly moves, with the source's other fields changed now
    // and then between them; half of them are said to come first, which
    // leaves the pixels as they were.
    const int steps = what == 2 ? pick(2, 12) : 1;
    if (what == 2 && pick(0, 1) == 0) {
        ASSERT_EQ(gradient_picture_prepare(kept->picture, static_cast<int32_t>(index)), 0);
        std::vector<uint32_t> now(kept->screen.size(), canary_pixel);
        ASSERT_EQ(gradient_picture_resolve(kept->picture, nullptr, now.data(), 4 * kept->width), 0);
        ASSERT_EQ(now, kept->screen) << "prepared";
    }
    for (int step = 0; step < steps; ++step) {
        SourceArgs& s = args[index];
        switch (what == 2 && pick(0, 3) == 0 ? pick(4, 7) : what) {
        case 2:
        case 3:  // a move, mostly a small one
            if (pick(0, 4) == 0) {
                s.x = wrapped(int64_t{kept->left} + pick(-30, kept->width + 30));
                s.y = wrapped(int64_t{kept->top} + pick(-30, kept->height + 30));
            } else {
                s.x = wrapped(int64_t{s.x} + pick(-6, 6));
                s.y = wrapped(int64_t{s.y} + pick(-6, 6));
            }
            break;
        case 4:  // a recolour
            s.red = pick(-40, 300);
            s.green = pick(0, 255);
            s.blue = pick(0, 255);
            break;
        case 5:  // the reach
            s.radius = pick(0, 3) == 0 ? pick(-5, 120) : wrapped(int64_t{s.radius} + pick(-4, 4));
            break;
        case 6: {  // the falloff
            const float exponents[] = {1.0f, 2.0f, 0.5f, 1.5f, 3.0f, 0.0f, -1.0f};
            const float scales[] = {1.0f, 0.25f, 2.0f, -1.0f, 0.001f};
            s.exponent = exponents[pick(0, 6)];
            s.scale = scales[pick(0, 4)];
            break;
        }
        case 7:  // the kind or the mode
            if (pick(0, 1) == 0) {
                s.kind = pick(-1, 4);
            } else {
                s.mode = pick(0, 2);
            }
            break;
        default: {  // the same source again, unchanged
            const GradientSource record = record_of(s);
            GradientBox changed = canary_box;
            ASSERT_EQ(gradient_picture_set(kept->picture, static_cast<int32_t>(index), &record, &changed), 0);
            EXPECT_TRUE(changed.width == 0 && changed.height == 0);
            break;
        }
        }
        const GradientSource record = record_of(s);
        kept->set(static_cast<int32_t>(index), &record);
        // Another source changed between the steps of a drag.
        if (what == 2 && args.size() > 1 && pick(0, 5) == 0) {
            const auto other = (index + 1) % args.size();
            args[other].x = wrapped(int64_t{args[other].x} + pick(-3, 3));
            const GradientSource moved = record_of(args[other]);
            kept->set(static_cast<int32_t>(other), &moved);
        }
    }
}

struct Region {
    const char* what;
    int32_t width, height, left, top;
};

std::ostream& operator<<(std::ostream& out, const Region& r) { return out << r.what; }

class PictureRunTest : public ::testing::TestWithParam<Region> {};

// After every change the screen, of which only the named boxes were
// resolved, is the pixel renderer's picture of the current sources; after
// each run, the oracle's too.
TEST_P(PictureRunTest, NamedBoxesKeepTheScreenThePictureOfTheSources) {
    const Region& r = GetParam();
    std::mt19937 random(static_cast<uint32_t>(r.left) ^ static_cast<uint32_t>(r.top) ^ 24u);
    for (int run = 0; run < 6; ++run) {
        Scene scene;
        for (int n = static_cast<int>(random() % 12); n > 0; --n) {
            scene.args.push_back(random_source(random, r.width, r.height, r.left, r.top));
        }
        Kept kept(scene.args, r.width, r.height, r.left, r.top);
        ASSERT_NE(kept.picture, nullptr);
        for (int change = 0; change < 40; ++change) {
            random_change(random, &scene, &kept);
            ASSERT_EQ(gradient_picture_count(kept.picture), static_cast<int32_t>(scene.args.size()));
            ASSERT_EQ(kept.screen, region_pixels(scene.args, r.width, r.height, r.left, r.top))
                << "run " << run << ", change " << change;
        }
        EXPECT_EQ(image_of_pixels(kept.screen, r.width, r.height, r.width).bytes,
                  reference_region(scene.args, r.width, r.height, r.left, r.top).bytes)
            << "run " << run;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Regions, PictureRunTest,
    ::testing::Values(Region{"at the origin", 96, 64, 0, 0}, Region{"off it", 301, 7, -150, 40},
                      Region{"at the last column and the first row", 80, 50, INT_MAX - 80, INT_MIN},
                      Region{"at the first column and the last row", 70, 40, INT_MIN, INT_MAX - 40}),
    [](const ::testing::TestParamInfo<Region>& info) { return "region" + std::to_string(info.index); });

// A source whose reach crosses the 32-bit end of both axes, moved across
// it: the boxes it names hold every pixel that changes.
TEST(PictureTest, ReachAcrossTheThirtyTwoBitEnds) {
    const int32_t w = 60;
    const int32_t h = 40;
    Scene scene{{{SOURCE_POINT, BLEND_ADD, 1, 1.5f, INT_MAX - 3, INT_MIN + 2, 200, 90, 40, 25},
                 {SOURCE_VERTICAL, BLEND_SUBTRACT, 1, 1, INT_MIN + 5, 0, 50, 50, 50, 12}}};
    for (const int32_t left : {INT_MIN, INT_MAX - w}) {
        for (const int32_t top : {INT_MIN, INT_MAX - h}) {
            Kept kept(scene.args, w, h, left, top);
            ASSERT_NE(kept.picture, nullptr);
            for (int step = 0; step < 12; ++step) {
                scene.args[0].x = wrapped(int64_t{scene.args[0].x} + 1);
                scene.args[0].y = wrapped(int64_t{scene.args[0].y} - 1);
                const GradientSource record = record_of(scene.args[0]);
                kept.set(0, &record);
                ASSERT_EQ(kept.screen, region_pixels(scene.args, w, h, left, top)) << "step " << step;
            }
            EXPECT_EQ(image_of_pixels(kept.screen, w, h, w).bytes, reference_region(scene.args, w, h, left, top).bytes);
        }
    }
}

// Radii of 2^24 and more, where a float offset rounds down to the radius
// a little beyond it: a source moved along the edge of its reach names every
// pixel that changes.
TEST(PictureTest, HugeRadiiReachPastThemselves) {
    for (const int32_t radius : {(1 << 24) + 4, 1 << 30, INT_MAX}) {
        const int32_t w = 200;
        const int32_t h = 3;
        const int32_t left = std::min(radius - 100, INT_MAX - w);
        Scene scene{{{SOURCE_POINT, BLEND_ADD, 1e-7f, 1, 0, 1, 200, 90, 40, radius},
                     {SOURCE_VERTICAL, BLEND_ADD, 1e-7f, 1, 0, 0, 50, 50, 250, radius}}};
        Kept kept(scene.args, w, h, left, 0);
        ASSERT_NE(kept.picture, nullptr);
        for (int step = 0; step < 40; ++step) {
            for (size_t index = 0; index < 2; ++index) {
                scene.args[index].x -= 7;
                const GradientSource record = record_of(scene.args[index]);
                kept.set(static_cast<int32_t>(index), &record);
            }
            ASSERT_EQ(kept.screen, region_pixels(scene.args, w, h, left, 0)) << "radius " << radius << ", step " << step;
        }
        EXPECT_EQ(image_of_pixels(kept.screen, w, h, w).bytes, reference_region(scene.args, w, h, left, 0).bytes);
    }
}

// A scene as designers make them over a width x height picture: a
// constant ground, light or dark, and 4 to 8 point sources anywhere in it
// whose reach is a quarter to the whole of its diagonal, a quarter of them
// subtracting, half of them soft to zero at their reach (scale =
// radius^(1 - exponent)).
std::vector<SourceArgs> designer_scene(std::mt19937& random, int32_t width, int32_t height) {
    auto pick = [&random](int low, int high) {
        return low + static_cast<int>(random() % static_cast<unsigned>(high - low + 1));
    };
    const int ground = pick(0, 1) == 0 ? pick(0, 40) : pick(180, 240);
    std::vector<SourceArgs> args{{SOURCE_CONSTANT, BLEND_ADD, 1, 1, 100, 0, ground, ground + 5, ground - 5, 100}};
    const double diagonal = std::sqrt(static_cast<double>(width) * width + static_cast<double>(height) * height);
    for (int n = pick(4, 8); n > 0; --n) {
        const auto radius = static_cast<int32_t>(diagonal * pick(25, 100) / 100);
        const float exponent = pick(0, 1) == 0 ? 1.0f : static_cast<float>(pick(5, 30)) / 10;
        const float scale = pick(0, 1) == 0 ? static_cast<float>(std::pow(static_cast<double>(radius), 1.0 - exponent)) : 1.0f;
        args.push_back({SOURCE_POINT, pick(0, 3) == 0 ? BLEND_SUBTRACT : BLEND_ADD, scale, exponent,
                        pick(0, width - 1), pick(0, height - 1), pick(0, 255), pick(0, 255), pick(0, 255), radius});
    }
    return args;
}

struct Gesture {
    const char* what;
    int32_t width, height, left, top;  // the region kept
    int32_t picture_width, picture_height;  // the picture its sources are drawn for
    int32_t rows_checked;  // after each step; 0: every row
};

std::ostream& operator<<(std::ostream& out, const Gesture& g) { return out << g.what; }

class DesignerGestureTest : public ::testing::TestWithParam<Gesture> {};

// Gestures on scenes as designers make them, each source said to be about
// to change first (or not): drags that go out of the region and back,
// jumps, recolours, reach steps, another softness, and another source
// changed between them. After every step the screen, of which only the
// named boxes were resolved, is the pixel renderer's picture, in every row
// or in rows drawn at random.
TEST_P(DesignerGestureTest, EveryStepGivesThePictureOfTheSources) {
    const Gesture& g = GetParam();
    std::mt19937 random(static_cast<uint32_t>(g.width * 31 + g.top));
    auto pick = [&random](int low, int high) {
        return low + static_cast<int>(random() % static_cast<unsigned>(high - low + 1));
    };
    // Fewer gestures where a picture's pixels are many.
    const bool large = int64_t{g.width} * g.height > 1000000;
    for (int run = 0; run < (large ? 1 : 2); ++run) {
        Scene scene{designer_scene(random, g.picture_width, g.picture_height)};
        Kept kept(scene.args, g.width, g.height, g.left, g.top);
        ASSERT_NE(kept.picture, nullptr);
        for (int gesture = 0; gesture < (large ? 2 : 4); ++gesture) {
            const auto index = static_cast<int32_t>(pick(1, static_cast<int>(scene.args.size()) - 1));
            if (pick(0, 3) != 0) {
                ASSERT_EQ(gradient_picture_prepare(kept.picture, index), 0);
            }
            for (int step = 0; step < 8; ++step) {
                SourceArgs& s = scene.args[static_cast<size_t>(index)];
                switch (pick(0, 9)) {
                case 0:  // a jump, out of the picture now and then
                    s.x = pick(-g.picture_width / 2, g.picture_width * 3 / 2);
                    s.y = pick(-g.picture_height / 2, g.picture_height * 3 / 2);
                    break;
                case 1:
                    s.red = pick(-40, 300);
                    s.blue = pick(0, 255);
                    break;
                case 2:
                    s.radius += pick(-9, 9);
                    break;
                case 3:
                    s.exponent = pick(0, 1) == 0 ? 2.0f : 0.0f;
                    break;
                case 4:
                    if (scene.args.size() > 2) {
                        const size_t other = static_cast<size_t>(index) % (scene.args.size() - 1) + 1;
                        scene.args[other].y += pick(-5, 5);
                        const GradientSource moved = record_of(scene.args[other]);
                        kept.set(static_cast<int32_t>(other), &moved);
                    }
                    break;
                default:  // a small move
                    s.x += pick(-7, 7);
                    s.y += pick(-7, 7);
                    break;
                }
                const GradientSource record = record_of(s);
                kept.set(index, &record);
                for (int k = 0; k < (g.rows_checked == 0 ? 1 : g.rows_checked); ++k) {
                    const int32_t row = g.rows_checked == 0 ? 0 : pick(0, g.height - 1);
                    const int32_t rows = g.rows_checked == 0 ? g.height : 1;
                    const std::vector<uint32_t> expected = region_pixels(scene.args, g.width, rows, g.left, g.top + row);
                    const auto first = kept.screen.begin() + static_cast<std::ptrdiff_t>(row) * g.width;
                    ASSERT_TRUE(std::equal(expected.begin(), expected.end(), first))
                        << "run " << run << ", gesture " << gesture << ", step " << step << ", row " << row;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Regions, DesignerGestureTest,
    ::testing::Values(Gesture{"a picture of 1080p's shape", 384, 216, 0, 0, 384, 216, 0},
                      Gesture{"a band of one of 4K's shape", 768, 72, 0, 216, 768, 432, 0},
                      Gesture{"1920 x 1080, rows drawn at random", 1920, 1080, 0, 0, 1920, 1080, 4},
                      Gesture{"a band of 3840 x 2160, rows drawn at random", 3840, 360, 0, 900, 3840, 2160, 4}),
    [](const ::testing::TestParamInfo<Gesture>& info) { return "gesture" + std::to_string(info.index); });

// The edges of what a source's kept contributions stand for, each dragged
// about: a radius just below 2^24, where offsets still convert exactly, over
// a region at the edge of its reach, and 2^24 itself, which is not kept; a
// source far outside its region, moved along it; a reach of 0 and of
// INT32_MIN; scales that are not finite and that give products far beyond
// 16 bits; exponents 0, 1 and 2; and a region 70,000 columns wide.
TEST(PictureTest, KeptContributionsAtTheirEdges) {
    struct Case {
        const char* what;
        SourceArgs source;
        int32_t width, height, left, top;
        int32_t dx, dy;  // a step of the drag
    };
    const int32_t below = (1 << 24) - 1;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"a radius just below 2^24 at its reach", {SOURCE_POINT, BLEND_ADD, 1e-7f, 1, 0, 1, 200, 90, 40, below},
         160, 4, below - 80, 0, 5, 1},
        {"a radius of 2^24", {SOURCE_POINT, BLEND_ADD, 1e-7f, 1, 0, 1, 200, 90, 40, 1 << 24}, 160, 4,
         (1 << 24) - 80, 0, 5, 1},
        {"far left of its region", {SOURCE_POINT, BLEND_ADD, 1, 1, -3000, 20, 250, 90, 40, 3100}, 120, 40, 0, 0, 9, 2},
        {"far below it", {SOURCE_POINT, BLEND_SUBTRACT, 1, 0.5f, 30, 2500, 250, 90, 40, 2560}, 90, 50, 0, 0, 3, -11},
        {"radius 0", {SOURCE_POINT, BLEND_ADD, 1, 1, 20, 20, 250, 90, 40, 0}, 60, 40, 0, 0, 2, 2},
        {"radius INT32_MIN", {SOURCE_POINT, BLEND_ADD, 1, 1, 20, 20, 250, 90, 40, INT_MIN}, 60, 40, 0, 0, 2, 2},
        {"a NaN scale", {SOURCE_POINT, BLEND_ADD, nan, 1.5f, 20, 20, 250, 90, 40, 30}, 60, 40, 0, 0, 3, 1},
        {"an infinite scale", {SOURCE_POINT, BLEND_SUBTRACT, -inf, 2, 20, 20, 250, 90, 40, 30}, 60, 40, 0, 0, 3, 1},
        {"products far beyond 16 bits", {SOURCE_POINT, BLEND_ADD, 1, 3, 20, 20, 250, -90, 40, 45}, 60, 40, 0, 0, 3, 1},
        {"exponent 0", {SOURCE_POINT, BLEND_ADD, 0.5f, 0, 20, 20, 250, 90, 40, 30}, 60, 40, 0, 0, 3, 1},
        {"exponent 1", {SOURCE_POINT, BLEND_SUBTRACT, 1, 1, 20, 20, 250, 90, 40, 30}, 60, 40, 0, 0, 3, 1},
        {"exponent 2", {SOURCE_POINT, BLEND_ADD, 0.01f, 2, 20, 20, 250, 90, 40, 30}, 60, 40, 0, 0, 3, 1},
        {"a region 70,000 columns wide", {SOURCE_POINT, BLEND_ADD, 1, 1, 35000, 1, 250, 90, 40, 40000}, 70000, 2,
         0, 0, -4000, 1},
    };
    for (const Case& c : cases) {
        Scene scene{{{SOURCE_CONSTANT, BLEND_ADD, 1, 1, 50, 0, 90, 90, 90, 100}, c.source,
                     {SOURCE_POINT, BLEND_ADD, 1, 1, c.width / 2, c.height / 2, 40, 40, 40, c.width}}};
        Kept kept(scene.args, c.width, c.height, c.left, c.top);
        ASSERT_NE(kept.picture, nullptr);
        ASSERT_EQ(gradient_picture_prepare(kept.picture, 1), 0) << c.what;
        for (int step = 0; step < 6; ++step) {
            SourceArgs& s = scene.args[1];
            s.x = wrapped(int64_t{s.x} + c.dx);
            s.y = wrapped(int64_t{s.y} + c.dy);
            if (step == 3) {
                s.green += 77;
            }
            if (step == 4) {
                s.radius = s.radius > 0 ? s.radius - 3 : s.radius;
            }
            const GradientSource record = record_of(s);
            kept.set(1, &record);
            ASSERT_EQ(kept.screen, region_pixels(scene.args, c.width, c.height, c.left, c.top))
                << c.what << ", step " << step;
        }
        // Another source's change puts it into the sums.
        scene.args[2].x += 1;
        const GradientSource other = record_of(scene.args[2]);
        kept.set(2, &other);
        ASSERT_EQ(kept.screen, region_pixels(scene.args, c.width, c.height, c.left, c.top)) << c.what;
    }
}

// Sums and a dragged source's contributions at the ends of what the 16-bit
// copies kept for a drag hold: a sum beyond 16 bits brought back to a byte
// by the largest contribution so kept, or by one more, which must not be
// so kept; a sum just far enough from a 32-bit end for a contribution not
// to wrap it, and one nearer, which it wraps. A constant source at a level
// of 100 gives the sum at every pixel, a point source its colour at its
// centre; the point is dragged, recoloured and resized, the constant
// changed, and then removed.
TEST(PictureTest, SumsAndContributionsAtTheEndsOfTheirCompactCopies) {
    struct Case {
        const char* what;
        int32_t sum;
        int32_t colour;
    };
    const Case cases[] = {
        {"a clamped sum down to 255 by the largest kept", 32768, -32512},
        {"the same by one more", 32768, -32513},
        {"a clamped sum up to 0 by the largest kept", -32769, 32512},
        {"the same by one more", -32769, 32513},
        {"a sum far enough below the top end", INT_MAX - 32512, 32512},
        {"a sum near the top end, wrapped", INT_MAX - 32511, 32512},
        {"a sum far enough above the bottom end", INT_MIN + 32512, -32512},
        {"a sum near the bottom end, wrapped", INT_MIN + 32511, -32512},
    };
    const int32_t w = 48;
    const int32_t h = 32;
    for (const Case& c : cases) {
        Scene scene{{{SOURCE_CONSTANT, BLEND_ADD, 1, 1, 100, 0, c.sum, c.sum, c.sum, 100},
                     {SOURCE_POINT, BLEND_ADD, 1, 1, 20, 15, c.colour, c.colour / 2, -c.colour, 14}}};
        Kept kept(scene.args, w, h, 0, 0);
        ASSERT_NE(kept.picture, nullptr);
        auto change = [&](size_t index, auto&& edit, const char* how) {
            edit(scene.args[index]);
            const GradientSource record = record_of(scene.args[index]);
            kept.set(static_cast<int32_t>(index), &record);
            ASSERT_EQ(kept.screen, region_pixels(scene.args, w, h, 0, 0)) << c.what << ": " << how;
        };
        change(1, [](SourceArgs& s) { s.x += 1; }, "a move");
        change(1, [](SourceArgs& s) { s.y -= 2; }, "another");
        change(1, [&c](SourceArgs& s) { s.red = -c.colour; s.blue = c.colour; }, "a recolour");
        change(1, [](SourceArgs& s) { s.radius += 3; }, "a larger reach");
        change(1, [](SourceArgs& s) { s.radius -= 5; }, "a smaller one");
        change(0, [](SourceArgs& s) { s.red -= 1; }, "the sum changed");
        change(1, [](SourceArgs& s) { s.x -= 3; }, "a move after it");
        scene.args.erase(scene.args.begin());
        kept.set(0, nullptr);
        ASSERT_EQ(kept.screen, region_pixels(scene.args, w, h, 0, 0)) << c.what << ": the sum removed";
        change(0, [](SourceArgs& s) { s.y += 4; }, "a move without it");
    }
}

// A list cleared after the start changes nothing: the picture keeps its
// copies.
TEST(PictureTest, KeepsItsOwnCopiesOfTheSources) {
    std::mt19937 random(7);
    Scene scene;
    for (int n = 0; n < 6; ++n) {
        scene.args.push_back(random_source(random, 50, 30, 0, 0));
    }
    ScopedList list(scene.args);
    GradientPicture* picture = gradient_picture_start(&list.list, 50, 30, 0, 0);
    ASSERT_NE(picture, nullptr);
    source_list_clear(&list.list);
    std::vector<uint32_t> pixels(50 * 30, canary_pixel);
    ASSERT_EQ(gradient_picture_resolve(picture, nullptr, pixels.data(), 200), 0);
    EXPECT_EQ(pixels, region_pixels(scene.args, 50, 30, 0, 0));
    EXPECT_EQ(gradient_picture_count(picture), 6);
    gradient_picture_stop(picture);
}

// A chain that ends before the count ends the copy, as it ends a rendering.
TEST(PictureTest, CopiesWhatARenderingVisits) {
    GradientSource oldest{SOURCE_POINT, BLEND_ADD, 1, 1, 5, 5, 255, 0, 0, 9, nullptr};
    GradientSource newest{SOURCE_POINT, BLEND_ADD, 1, 1, 9, 5, 0, 255, 0, 9, &oldest};
    for (const int32_t count : {0, 1, 2, 5}) {
        const GradientSourceList list{count, &newest};
        GradientPicture* picture = gradient_picture_start(&list, 20, 12, 0, 0);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(gradient_picture_count(picture), count < 2 ? count : 2);
        std::vector<uint32_t> kept(20 * 12, canary_pixel);
        std::vector<uint32_t> direct(20 * 12, canary_pixel);
        ASSERT_EQ(gradient_picture_resolve(picture, nullptr, kept.data(), 80), 0);
        ASSERT_EQ(gradient_render_pixels(&list, direct.data(), 20, 12, 80), 0);
        EXPECT_EQ(kept, direct) << "count " << count;
        gradient_picture_stop(picture);
    }
}

// A resolved box lands at the start of the buffer, rows stride apart, and
// nothing between its rows is written.
TEST(PictureTest, ResolvesABoxIntoItsOwnBuffer) {
    const std::vector<SourceArgs> args{{SOURCE_POINT, BLEND_ADD, 1, 0.5f, 20, 10, 255, 128, 9, 30},
                                       {SOURCE_HORIZONTAL, BLEND_ADD, 2, 1, 0, 12, 30, 200, 90, 8}};
    Kept kept(args, 40, 25, -3, 2);
    ASSERT_NE(kept.picture, nullptr);
    const std::vector<uint32_t> whole = region_pixels(args, 40, 25, -3, 2);
    const GradientBox box{7, 4, 13, 9};
    std::vector<uint32_t> pixels(16 * 9, canary_pixel);
    ASSERT_EQ(gradient_picture_resolve(kept.picture, &box, pixels.data(), 64), 0);
    for (int j = 0; j < 9; ++j) {
        for (int i = 0; i < 16; ++i) {
            const uint32_t expected = i < 13 ? whole[static_cast<size_t>(4 + j) * 40 + 7 + i] : canary_pixel;
            ASSERT_EQ(pixels[static_cast<size_t>(j) * 16 + i], expected) << i << ", " << j;
        }
    }
}

struct RefusedStart {
    const char* what;
    bool null_list;
    int32_t width, height, left, top;
};

std::ostream& operator<<(std::ostream& out, const RefusedStart& c) { return out << c.what; }

class RefusedStartTest : public ::testing::TestWithParam<RefusedStart> {};

TEST_P(RefusedStartTest, GivesNull) {
    const RefusedStart& c = GetParam();
    const ScopedList list({{SOURCE_CONSTANT, BLEND_ADD, 1, 1, 100, 0, 255, 255, 255, 0}});
    EXPECT_EQ(gradient_picture_start(c.null_list ? nullptr : &list.list, c.width, c.height, c.left, c.top), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedStartTest,
                         ::testing::Values(RefusedStart{"a null list", true, 4, 4, 0, 0},
                                           RefusedStart{"width 0", false, 0, 4, 0, 0},
                                           RefusedStart{"a negative height", false, 4, -2, 0, 0},
                                           RefusedStart{"a region past the last column", false, 4, 4, INT_MAX - 3, 0},
                                           RefusedStart{"a region past the last row", false, 4, 4, 0, INT_MAX - 2},
                                           RefusedStart{"more sums than memory holds", false, INT_MAX, INT_MAX,
                                                        INT_MIN, INT_MIN}),
                         [](const ::testing::TestParamInfo<RefusedStart>& info) {
                             return "case" + std::to_string(info.index);
                         });

// The arguments of set and resolve that are refused: -1, the picture and
// the caller's box and pixels as they were.
TEST(PictureTest, RefusedChangesAndBoxesChangeNothing) {
    const std::vector<SourceArgs> args{{SOURCE_POINT, BLEND_ADD, 1, 1, 3, 3, 255, 100, 0, 6},
                                       {SOURCE_VERTICAL, BLEND_ADD, 1, 2, 6, 0, 0, 100, 255, 3}};
    Kept kept(args, 8, 6, 0, 0);
    ASSERT_NE(kept.picture, nullptr);
    const GradientSource record = record_of(args[0]);
    struct SetCase {
        const char* what;
        bool null_picture;
        int32_t index;
        bool null_source;
    };
    for (const SetCase& c : {SetCase{"a null picture", true, 0, false}, SetCase{"index -1", false, -1, false},
                             SetCase{"an index past the count", false, 3, false},
                             SetCase{"removing past the last", false, 2, true},
                             SetCase{"INT_MIN", false, INT_MIN, false}}) {
        GradientBox changed = canary_box;
        EXPECT_EQ(gradient_picture_set(c.null_picture ? nullptr : kept.picture, c.index,
                                       c.null_source ? nullptr : &record, &changed),
                  -1)
            << c.what;
        EXPECT_EQ(changed, canary_box) << c.what;
        EXPECT_EQ(gradient_picture_count(kept.picture), 2) << c.what;
    }
    for (const int32_t index : {-1, 2, INT_MIN}) {
        EXPECT_EQ(gradient_picture_prepare(kept.picture, index), -1) << index;
    }
    EXPECT_EQ(gradient_picture_prepare(nullptr, 0), -1);
    std::vector<uint32_t> now(8 * 6, canary_pixel);
    ASSERT_EQ(gradient_picture_resolve(kept.picture, nullptr, now.data(), 32), 0);
    EXPECT_EQ(now, region_pixels(args, 8, 6, 0, 0));
    EXPECT_EQ(gradient_picture_count(nullptr), 0);

    struct ResolveCase {
        const char* what;
        bool null_picture;
        bool null_pixels;
        GradientBox box;
        int32_t stride;
    };
    for (const ResolveCase& c :
         {ResolveCase{"a null picture", true, false, {0, 0, 2, 2}, 8},
          ResolveCase{"null pixels", false, true, {0, 0, 2, 2}, 8},
          ResolveCase{"an empty box", false, false, {1, 1, 0, 2}, 8},
          ResolveCase{"a box of negative height", false, false, {1, 1, 2, -1}, 8},
          ResolveCase{"a box left of the region", false, false, {-1, 0, 2, 2}, 8},
          ResolveCase{"a box above it", false, false, {0, -1, 2, 2}, 8},
          ResolveCase{"a box past its last column", false, false, {7, 0, 2, 2}, 8},
          ResolveCase{"a box past its last row", false, false, {0, 5, 2, 2}, 8},
          ResolveCase{"a box at INT_MAX", false, false, {INT_MAX, INT_MAX, INT_MAX, INT_MAX}, 8},
          ResolveCase{"a stride below the row", false, false, {0, 0, 2, 2}, 4},
          ResolveCase{"a stride of part of a pixel", false, false, {0, 0, 2, 2}, 10},
          ResolveCase{"a negative stride", false, false, {0, 0, 2, 2}, -8}}) {
        std::vector<uint32_t> pixels(64, canary_pixel);
        EXPECT_EQ(gradient_picture_resolve(c.null_picture ? nullptr : kept.picture, &c.box,
                                           c.null_pixels ? nullptr : pixels.data() + 32, c.stride),
                  -1)
            << c.what;
        EXPECT_EQ(pixels, std::vector<uint32_t>(64, canary_pixel)) << c.what;
    }
    gradient_picture_stop(nullptr);
}

// Memory that cannot be had: a start gives null, a change -1 with the
// picture as it was, and the picture goes on as if nothing had been asked.
TEST(PictureTest, MemoryThatCannotBeHadChangesNothing) {
    const std::vector<SourceArgs> args{{SOURCE_POINT, BLEND_ADD, 1, 1.5f, 30, 20, 255, 100, 0, 25},
                                       {SOURCE_VERTICAL, BLEND_ADD, 1, 2, 6, 0, 0, 100, 255, 9}};
    for (int n = 1;; ++n) {
        const ScopedList list(args);
        fail_nth_allocation(n);
        GradientPicture* picture = gradient_picture_start(&list.list, 64, 40, 0, 0);
        allow_allocations();
        if (picture != nullptr) {
            gradient_picture_stop(picture);
            ASSERT_GT(n, 2);
            break;
        }
    }
    Kept kept(args, 64, 40, 0, 0);
    ASSERT_NE(kept.picture, nullptr);
    std::vector<SourceArgs> moved = args;
    moved[0].x += 9;
    moved[1].radius += 4;
    for (int n = 1; n <= 8; ++n) {
        for (size_t index = 0; index < moved.size(); ++index) {
            const GradientSource record = record_of(moved[index]);
            GradientBox changed = canary_box;
            fail_nth_allocation(n);
            const int32_t result = gradient_picture_set(kept.picture, static_cast<int32_t>(index), &record, &changed);
            allow_allocations();
            if (result == 0) {
                ASSERT_NE(changed, canary_box);
                kept.set(static_cast<int32_t>(index), &record);
                std::vector<uint32_t> now(64 * 40, canary_pixel);
                ASSERT_EQ(gradient_picture_resolve(kept.picture, nullptr, now.data(), 256), 0);
                std::vector<SourceArgs> expected = args;
                expected[index] = moved[index];
                ASSERT_EQ(now, region_pixels(expected, 64, 40, 0, 0));
                const GradientSource back = record_of(args[index]);
                kept.set(static_cast<int32_t>(index), &back);
                continue;
            }
            ASSERT_EQ(result, -1);
            EXPECT_EQ(changed, canary_box);
            std::vector<uint32_t> now(64 * 40, canary_pixel);
            ASSERT_EQ(gradient_picture_resolve(kept.picture, nullptr, now.data(), 256), 0);
            ASSERT_EQ(now, region_pixels(args, 64, 40, 0, 0)) << "allocation " << n << ", source " << index;
        }
    }
}

// One source's term: reached where it counts, exactly at its radius too,
// and what it adds there, against the oracle's sums of that pixel alone.
TEST(SourceAtTest, GivesTheOraclesTermAndWhereItCounts) {
    struct Case {
        const char* what;
        SourceArgs source;
        int32_t x, y;
        int32_t reached;
    };
    for (const Case& c : {
             Case{"a point at its radius", {SOURCE_POINT, BLEND_ADD, 1, 1, 0, 0, 255, 9, 9, 5}, 3, 4, 1},
             Case{"just past it", {SOURCE_POINT, BLEND_ADD, 1, 1, 0, 0, 255, 9, 9, 5}, 4, 4, 0},
             Case{"a subtracting one", {SOURCE_POINT, BLEND_SUBTRACT, 0.5f, 1.5f, 2, 2, 255, 40, 9, 50}, 9, 2, 1},
             Case{"its own place, to a negative power", {SOURCE_POINT, BLEND_ADD, 1, -1, 2, 2, 255, 40, 9, 50}, 2, 2,
                  1},
             Case{"radius 0", {SOURCE_POINT, BLEND_ADD, 1, 1, 0, 0, 255, 9, 9, 0}, 0, 0, 0},
             Case{"an unlisted mode", {SOURCE_POINT, 7, 1, 1, 0, 0, 255, 9, 9, 5}, 0, 0, 0},
             Case{"a constant", {SOURCE_CONSTANT, BLEND_ADD, 1, 1, 40, 0, 255, 9, 9, 0}, INT_MIN, 77, 1},
             Case{"a row across the end", {SOURCE_HORIZONTAL, BLEND_ADD, 1, 2, 0, INT_MAX, 9, 255, 9, 3}, 5, INT_MIN,
                  1},
             Case{"a column beyond", {SOURCE_VERTICAL, BLEND_ADD, 1, 2, 10, 0, 9, 255, 9, 3}, 14, 0, 0},
             Case{"an unlisted kind", {9, BLEND_ADD, 1, 1, 10, 0, 300, -4, 9, 3}, 14, 0, 1},
             Case{"a huge product", {SOURCE_POINT, BLEND_ADD, -3e38f, 3, 0, 0, INT_MAX, INT_MIN, 7, INT_MAX}, 1000, 0,
                  1},
         }) {
        const GradientSource record = record_of(c.source);
        int32_t reached = -5;
        int32_t channels[3] = {-5, -5, -5};
        ASSERT_EQ(gradient_source_at(&record, c.x, c.y, &reached, channels), 0) << c.what;
        EXPECT_EQ(reached, c.reached) << c.what;
        EXPECT_EQ(std::vector<int32_t>(channels, channels + 3), reference_sums({c.source}, 1, 1, c.x, c.y))
            << c.what;
    }
    const GradientSource record = record_of({SOURCE_POINT, BLEND_ADD, 1, 1, 0, 0, 255, 9, 9, 5});
    int32_t reached = -5;
    int32_t channels[3] = {-5, -5, -5};
    EXPECT_EQ(gradient_source_at(nullptr, 0, 0, &reached, channels), -1);
    EXPECT_EQ(gradient_source_at(&record, 0, 0, nullptr, channels), -1);
    EXPECT_EQ(gradient_source_at(&record, 0, 0, &reached, nullptr), -1);
    EXPECT_EQ(reached, -5);
    EXPECT_EQ(channels[0], -5);
}

// Random sources at random pixels: the oracle's term, and nothing where
// the source is not reached.
TEST(SourceAtTest, MatchesTheOracleAtRandomPixels) {
    std::mt19937 random(33);
    for (int round = 0; round < 3000; ++round) {
        const SourceArgs s = random_source(random, 100, 80, round % 2 == 0 ? 0 : INT_MAX - 100, 0);
        const GradientSource record = record_of(s);
        // A pixel of a 1 x 1 region: below INT_MAX.
        const auto x = std::min(wrapped(int64_t{s.x} + static_cast<int32_t>(random() % 300) - 150), INT_MAX - 1);
        const auto y = std::min(wrapped(int64_t{s.y} + static_cast<int32_t>(random() % 300) - 150), INT_MAX - 1);
        int32_t reached = -5;
        int32_t channels[3];
        ASSERT_EQ(gradient_source_at(&record, x, y, &reached, channels), 0);
        ASSERT_EQ(std::vector<int32_t>(channels, channels + 3), reference_sums({s}, 1, 1, x, y)) << s;
        if (reached == 0) {
            ASSERT_EQ(std::vector<int32_t>(channels, channels + 3), std::vector<int32_t>(3, 0)) << s;
        }
    }
}

// Every input of the kept picture's fuzz corpus (the seeds, and any input
// that once made it fail), through the fuzz target's checks.
TEST(PictureTest, EveryFuzzInputPasses) {
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(PICTURE_CORPUS_DIR)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const char* failure = check_picture_input(bytes.data(), bytes.size());
        EXPECT_EQ(failure, nullptr) << entry.path() << ": " << failure;
        ++inputs;
    }
    EXPECT_GT(inputs, 0);
}

}  // namespace
