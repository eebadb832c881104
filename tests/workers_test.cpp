// Workers that last and gradient_render_parallel: the one-thread picture from
// any number of threads, one set of workers reused across pictures of every
// size, and the arguments refused with not one byte written.
#include "core_picture.h"
#include "every_thread.h"
#include "failing_malloc.h"
#include "random_scene.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// Several threads, and more threads than rows, give the one-thread picture;
// a source's reach ends on a band edge (bands of 2 rows for 2 threads here).
TEST(WorkersTest, ParallelEqualsTheOneThreadPicture) {
    const EveryThread every_thread;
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

// One set of workers, started with one thread a usable core, with more
// threads than any machine here has cores, and with one, renders picture
// after picture of changing size, region and scene: each equals the
// one-thread picture, the bytes between rows untouched. The work a thread
// must have changes from round to round, so that the workers take every
// thread, some, and as many as the picture pays for.
TEST(WorkersTest, ReusedAcrossPicturesOfEverySize) {
    const EveryThread every_thread;
    const gradient::ThreadWorth worths[] = {{0, 0}, {0, 2e4}, every_thread.kept};
    for (int32_t threads : {0, 1, 2, 9}) {
        GradientWorkers* workers = gradient_workers_start(threads);
        ASSERT_NE(workers, nullptr) << threads;
        std::mt19937 random(static_cast<unsigned>(threads) + 100);
        for (int round = 0; round < 60; ++round) {
            gradient::thread_worth = worths[round % 3];
            const int width = 1 + static_cast<int>(random() % (round % 10 == 0 ? 1000 : 90));
            const int height = 1 + static_cast<int>(random() % (round % 7 == 0 ? 300 : 12));
            const int row_pixels = width + static_cast<int>(random() % 3);
            const auto left = static_cast<int32_t>(random() % 200) - 100;
            const auto top = round == 5 ? INT_MAX - height : static_cast<int32_t>(random() % 200) - 100;
            const ScopedList scene(random_wide_scene(random, width, height));
            std::vector<uint32_t> expected(static_cast<size_t>(row_pixels) * height, canary_pixel);
            ASSERT_EQ(gradient_render_region(&scene.list, expected.data(), width, height, 4 * row_pixels, left, top),
                      0);
            std::vector<uint32_t> pixels(expected.size(), canary_pixel);
            ASSERT_EQ(gradient_workers_render(workers, &scene.list, pixels.data(), width, height, 4 * row_pixels,
                                              left, top),
                      0);
            ASSERT_EQ(pixels, expected) << threads << " threads, round " << round;
        }
        gradient_workers_stop(workers);
    }
}

// Workers stopped without a picture, or long after their last one, end
// their threads (a thread that never ended would hang the test, a leak show
// in the sanitizer build).
TEST(WorkersTest, StopWhileIdle) {
    gradient_workers_stop(gradient_workers_start(4));
    GradientWorkers* workers = gradient_workers_start(3);
    ASSERT_NE(workers, nullptr);
    const ScopedList scene({{SOURCE_CONSTANT, BLEND_ADD, 1, 1, 50, 0, 255, 0, 0, 0}});
    std::vector<uint32_t> pixels(64 * 64);
    ASSERT_EQ(gradient_workers_render(workers, &scene.list, pixels.data(), 64, 64, 256, 0, 0), 0);
    gradient_workers_stop(workers);
    gradient_workers_stop(nullptr);
    EXPECT_EQ(gradient_workers_start(-1), nullptr);
}

// gradient_render_parallel whose workers cannot be had renders on the
// calling thread alone: the same picture. The source, in a corner, has no
// table (one would hold as many values as it reaches pixels), so the
// plan's is the first allocation, the workers' record the second.
TEST(WorkersTest, ParallelWithoutWorkersRendersAlone) {
    const EveryThread every_thread;
    const ScopedList scene({{SOURCE_POINT, BLEND_ADD, 1, 1.5f, 0, 0, 255, 120, 0, 30}});
    std::vector<uint32_t> expected(20 * 10, canary_pixel);
    ASSERT_EQ(gradient_render_pixels(&scene.list, expected.data(), 20, 10, 80), 0);
    std::vector<uint32_t> pixels(expected.size(), canary_pixel);
    fail_nth_allocation(2);
    const int32_t result = gradient_render_parallel(&scene.list, pixels.data(), 20, 10, 80, 2);
    allow_allocations();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(pixels, expected);
}

TEST(WorkersTest, RefuseWhatThePixelRendererRefuses) {
    const ScopedList scene({{SOURCE_CONSTANT, BLEND_ADD, 1, 1, 100, 0, 255, 255, 255, 0}});
    GradientWorkers* workers = gradient_workers_start(2);
    ASSERT_NE(workers, nullptr);
    std::vector<uint32_t> buffer(16, canary_pixel);
    EXPECT_EQ(gradient_render_parallel(nullptr, buffer.data(), 2, 2, 8, 2), -1);
    EXPECT_EQ(gradient_render_parallel(&scene.list, nullptr, 2, 2, 8, 2), -1);
    EXPECT_EQ(gradient_render_parallel(&scene.list, buffer.data(), 0, 2, 8, 2), -1);
    EXPECT_EQ(gradient_render_parallel(&scene.list, buffer.data(), 3, 2, 8, 2), -1);
    EXPECT_EQ(gradient_render_parallel(&scene.list, buffer.data(), 2, 2, 10, 2), -1);
    EXPECT_EQ(gradient_render_parallel(&scene.list, buffer.data(), 2, 2, 8, -1), -1);
    EXPECT_EQ(gradient_workers_render(nullptr, &scene.list, buffer.data(), 2, 2, 8, 0, 0), -1);
    EXPECT_EQ(gradient_workers_render(workers, nullptr, buffer.data(), 2, 2, 8, 0, 0), -1);
    EXPECT_EQ(gradient_workers_render(workers, &scene.list, buffer.data(), 2, 2, 6, 0, 0), -1);
    EXPECT_EQ(gradient_workers_render(workers, &scene.list, buffer.data(), 2, 2, 8, INT_MAX - 1, 0), -1);
    EXPECT_EQ(gradient_workers_render(workers, &scene.list, buffer.data(), 2, 2, 8, 0, INT_MAX), -1);
    gradient_workers_stop(workers);
    EXPECT_EQ(buffer, std::vector<uint32_t>(16, canary_pixel));
}

}  // namespace
