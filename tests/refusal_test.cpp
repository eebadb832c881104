// Refusals: every call of core.h that fails leaves its reason, in the words
// that the faces say, and its kind; a call that succeeds leaves the last
// one alone.
#include "core.h"
#include "core_picture.h"
#include "failing_malloc.h"
#include "refusal_table.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// One point source, the scene each test renders; its head is the valid source that the per-call
// refusals pass wherever the argument under test is another one.
const std::vector<SourceArgs> one_point = {{SOURCE_POINT, BLEND_ADD, 1, 1, 2, 2, 255, 0, 0, 3}};

// The table shared with the other faces: the check of a region and of
// threads, the renderer, the workers and the parallel renderer refuse each
// rendering with the same words. The buffer is one pixel: a refused call
// writes nothing.
TEST(RefusalTest, RefusedRenderingsOfTheTable) {
    const ScopedList scene(one_point);
    uint32_t pixel = 0;
    // One set of workers serves every row of the table and is stopped once after the loop; if the
    // start fails, the ASSERT ends the test with nothing to stop.
    GradientWorkers* workers = gradient_workers_start(2);
    ASSERT_NE(workers, nullptr);
    for (const RefusedRendering& r : refused_renderings()) {
        // A row of 4-byte pixels, so the stride fits the width. A width of 3 gives 12; a width of
        // 0 or less still gives 4, keeping the stride positive.
        const int32_t stride = r.width > 0 ? 4 * r.width : 4;
        // The rows split on threads. When the thread count passes, the region must be what is
        // refused. When it fails, this check has just left the row's refusal.
        const bool threads_fit = gradient_check_threads(r.threads) == 0;
        if (threads_fit) {
            // The region check runs after the thread check, so its words overwrite whatever the
            // thread check left, and each later call must leave the same words again.
            EXPECT_EQ(gradient_check_region(r.width, r.height, r.left, r.top), -1) << r.refusal;
            EXPECT_EQ(gradient_refusal(), r.refusal);
            EXPECT_EQ(gradient_render_region(&scene.list, &pixel, r.width, r.height, stride, r.left, r.top), -1);
            EXPECT_EQ(gradient_refusal(), r.refusal);
            EXPECT_EQ(gradient_workers_render(workers, &scene.list, &pixel, r.width, r.height, stride, r.left, r.top),
                      -1);
            EXPECT_EQ(gradient_refusal(), r.refusal);
        } else {
            // Read before any other call, these words can only be the thread check's own.
            EXPECT_EQ(gradient_refusal(), r.refusal);
            EXPECT_EQ(gradient_workers_start(r.threads), nullptr);
            EXPECT_EQ(gradient_refusal(), r.refusal);
            // A 1 x 1 picture with a stride of 4 fits, so only the thread count can be refused
            // here.
            EXPECT_EQ(gradient_render_parallel(&scene.list, &pixel, 1, 1, 4, r.threads), -1);
            EXPECT_EQ(gradient_refusal(), r.refusal);
        }
    }
    gradient_workers_stop(workers);
}

// One call broken on purpose. `call` labels a failed expectation, `refusal` is the exact expected
// text, and `kind` stays ARGUMENT unless the row says INDEX.
struct RefusedCall {
    const char* call;
    std::function<bool()> refuses;  // makes the call; true when it failed
    const char* refusal;
    int32_t kind = GRADIENT_REFUSED_ARGUMENT;
};

// The calls that only a C program can make wrong, each breaking one rule.
TEST(RefusalTest, EachCallNamesItsArgumentAndRule) {
    const ScopedList scene(one_point);
    const GradientSourceList* list = &scene.list;
    // An 8 x 8 picture: 64 pixels whose rows take 32 bytes (4 x 8).
    std::vector<uint32_t> pixels(64);
    // Three int32 sums per pixel, so a row of sums takes 96 bytes (12 x 8); the rows below give 92
    // to fall just short.
    std::vector<int32_t> sums(3 * 64);
    uint32_t* p = pixels.data();
    int32_t* s = sums.data();
    // The index rows expect this picture to hold one source. Setting allows indices 0 to the count
    // (0 to 1), while removing and preparing allow 0 to count - 1 (0 to 0).
    GradientPicture* picture = gradient_picture_start(list, 8, 8, 0, 0);
    ASSERT_NE(picture, nullptr);
    // The box starts at x 6 and is 4 wide, so it ends at 10, past the picture's 8 columns.
    const GradientBox outside{6, 0, 4, 2};
    // A width of 0 is refused as not inside, just as an overhanging box is.
    const GradientBox empty{0, 0, 0, 3};
    const GradientSource& source = *list->head;
    // These locals exist only to give the calls valid out-pointers; none is read afterwards.
    int32_t reached = 0;
    int32_t channels[3];
    GradientSource stored{};
    // The limits are worked numbers. INT_MAX / 4 + 1 = 536870912 is the first width whose 4 x
    // width overflows int32. INT_MAX / 12 + 1 = 178956971 does the same for 12 bytes of sums. A
    // left of INT_MAX - 7 = 2147483640 plus a width of 8 reaches 2147483648, one past INT_MAX. A
    // top of INT_MAX plus a height of 8 passes it too.
    const RefusedCall calls[] = {
        {"render without a list", [&] { return gradient_render_pixels(nullptr, p, 8, 8, 32) != 0; }, "list is null"},
        {"render without pixels", [&] { return gradient_render_pixels(list, nullptr, 8, 8, 32) != 0; },
         "pixels is null"},
        {"a stride below a row", [&] { return gradient_render_pixels(list, p, 8, 8, 28) != 0; },
         "stride must be a multiple of 4 of at least 4 x width (32), not 28"},
        {"a stride of no whole pixels", [&] { return gradient_render_pixels(list, p, 7, 8, 30) != 0; },
         "stride must be a multiple of 4 of at least 4 x width (28), not 30"},
        {"a region too wide for pixels", [&] { return gradient_check_region(INT_MAX / 4 + 1, 1, 0, 0) != 0; },
         "width must be at most 536870911 for rows of pixels, not 536870912"},
        {"sums without a list", [&] { return gradient_accumulate_region(nullptr, s, 8, 8, 96, 0, 0, 1) != 0; },
         "list is null"},
        {"no sums", [&] { return gradient_accumulate_region(list, nullptr, 8, 8, 96, 0, 0, 1) != 0; },
         "sums is null"},
        {"a sums stride below a row", [&] { return gradient_accumulate_region(list, s, 8, 8, 92, 0, 0, 1) != 0; },
         "sums_stride must be a multiple of 4 of at least 12 x width (96), not 92"},
        {"a sign of neither way", [&] { return gradient_accumulate_region(list, s, 8, 8, 96, 0, 0, 0) != 0; },
         "sign must be 1 or -1, not 0"},
        {"sums beyond 32-bit coordinates",
         [&] { return gradient_accumulate_region(list, s, 8, 8, 96, INT_MAX - 7, 0, -1) != 0; },
         "the region from (2147483640, 0) of 8 x 8 goes beyond 32-bit coordinates"},
        {"resolve a size of none", [&] { return gradient_resolve(s, 8, -1, 96, p, 32) != 0; },
         "height must be at least 1, not -1"},
        {"resolve into a narrow stride", [&] { return gradient_resolve(s, 8, 8, 96, p, 16) != 0; },
         "stride must be a multiple of 4 of at least 4 x width (32), not 16"},
        {"keep a picture of no list", [&] { return gradient_picture_start(nullptr, 8, 8, 0, 0) == nullptr; },
         "list is null"},
        {"keep a picture too wide for its sums",
         [&] { return gradient_picture_start(list, INT_MAX / 12 + 1, 1, 0, 0) == nullptr; },
         "width must be at most 178956970 for the sums of a kept picture, not 178956971"},
        {"keep a picture beyond 32-bit coordinates",
         [&] { return gradient_picture_start(list, 8, 8, 0, INT_MAX) == nullptr; },
         "the region from (0, 2147483647) of 8 x 8 goes beyond 32-bit coordinates"},
        {"set in no picture", [&] { return gradient_picture_set(nullptr, 0, &source, nullptr) != 0; },
         "picture is null"},
        {"set beyond the count", [&] { return gradient_picture_set(picture, 2, &source, nullptr) != 0; },
         "index must be from 0 to 1, not 2", GRADIENT_REFUSED_INDEX},
        {"remove at the count", [&] { return gradient_picture_set(picture, 1, nullptr, nullptr) != 0; },
         "index must be from 0 to 0 to remove a source, not 1", GRADIENT_REFUSED_INDEX},
        {"prepare past the count", [&] { return gradient_picture_prepare(picture, 1) != 0; },
         "index must be from 0 to 0 to prepare a source, not 1", GRADIENT_REFUSED_INDEX},
        {"resolve no picture", [&] { return gradient_picture_resolve(nullptr, nullptr, p, 32) != 0; },
         "picture is null"},
        {"resolve a box outside", [&] { return gradient_picture_resolve(picture, &outside, p, 32) != 0; },
         "the box from (6, 0) of 4 x 2 is not inside the picture of 8 x 8"},
        {"resolve an empty box", [&] { return gradient_picture_resolve(picture, &empty, p, 32) != 0; },
         "the box from (0, 0) of 0 x 3 is not inside the picture of 8 x 8"},
        {"resolve into a narrow stride", [&] { return gradient_picture_resolve(picture, nullptr, p, 4) != 0; },
         "stride must be a multiple of 4 of at least 4 x width (32), not 4"},
        {"a term of no source", [&] { return gradient_source_at(nullptr, 0, 0, &reached, channels) != 0; },
         "source is null"},
        {"a term without channels", [&] { return gradient_source_at(&source, 0, 0, &reached, nullptr) != 0; },
         "channels is null"},
        {"workers of no workers", [&] { return gradient_workers_render(nullptr, list, p, 8, 8, 32, 0, 0) != 0; },
         "workers is null"},
        {"a sign checked", [&] { return gradient_check_sign(2) != 0; }, "sign must be 1 or -1, not 2"},
        {"the stored record of none", [&] { return gradient_source_stored(nullptr, &stored) != 0; },
         "given is null"},
        {"a stored record into nothing", [&] { return gradient_source_stored(&source, nullptr) != 0; },
         "stored is null"},
    };
    // Each call's reason and kind are checked right after it. Because a success keeps the previous
    // reason, the EXPECT_TRUE is what shows that this call itself failed.
    for (const RefusedCall& c : calls) {
        EXPECT_TRUE(c.refuses()) << c.call;
        // Wrapped in std::string so the text is compared, not the pointer.
        EXPECT_EQ(gradient_refusal(), std::string(c.refusal)) << c.call;
        EXPECT_EQ(gradient_refusal_kind(), c.kind) << c.call;
    }
    gradient_picture_stop(picture);
}

// Memory that cannot be had is named with what it was for.
TEST(RefusalTest, MemoryThatCannotBeHad) {
    std::vector<uint32_t> pixels(64);
    const ScopedList scene(one_point);
    GradientSourceList list;
    source_list_init(&list);
    // The first allocation after this call fails. Allocations are allowed again before each check,
    // so the checks' own allocations are not the ones made to fail.
    fail_nth_allocation(1);
    EXPECT_EQ(source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1, 1, 0, 0, 1, 1, 1, 1), -1);
    allow_allocations();
    EXPECT_STREQ(gradient_refusal(), "memory for a source could not be had");

    fail_nth_allocation(1);
    EXPECT_EQ(gradient_render_pixels(&scene.list, pixels.data(), 8, 8, 32), -1);
    allow_allocations();
    // Rendering fails on its first allocation with a message naming the plan and the picture's
    // size.
    EXPECT_STREQ(gradient_refusal(), "memory for the plan of 8 x 8 pixels could not be had");

    // Whichever of the first three allocations of a kept picture fails, the message names the sums
    // of the whole 1920 x 1080 picture.
    for (int n = 1; n <= 3; ++n) {
        fail_nth_allocation(n);
        EXPECT_EQ(gradient_picture_start(&scene.list, 1920, 1080, 0, 0), nullptr) << n;
        allow_allocations();
        EXPECT_STREQ(gradient_refusal(), "memory for the sums of 1920 x 1080 pixels could not be had") << n;
    }

    fail_nth_allocation(1);
    EXPECT_EQ(gradient_workers_start(2), nullptr);
    allow_allocations();
    EXPECT_STREQ(gradient_refusal(), "memory for the workers could not be had");
    // The kind is checked once, for the last failure, and must be MEMORY.
    EXPECT_EQ(gradient_refusal_kind(), GRADIENT_REFUSED_MEMORY);
}

// The parallel renderer goes on without workers it cannot start, on the
// calling thread: a success, which leaves the last refusal as it was.
TEST(RefusalTest, AParallelRenderingWithoutWorkersIsNoRefusal) {
    // One large point source in the middle of a 2048 x 2048 picture, so the parallel rendering has
    // work for its two threads.
    const ScopedList scene({{SOURCE_POINT, BLEND_ADD, 1, 1, 1024, 1024, 255, 0, 0, 3000}});
    std::vector<uint32_t> pixels(2048 * 2048);
    for (int n = 1; n <= 4; ++n) {
        // Each pass first leaves a known argument refusal, so a rendering that succeeds can be
        // seen to have left it untouched.
        ASSERT_EQ(gradient_check_threads(300), -1);
        fail_nth_allocation(n);
        // With n from 1 to 4, the nth allocation fails. An allocation a worker needs may fail and
        // the rendering still succeed on the calling thread.
        const int32_t result = gradient_render_parallel(&scene.list, pixels.data(), 2048, 2048, 4 * 2048, 2);
        allow_allocations();
        // A result of 0 must keep the threads refusal set above; any failure must be a memory
        // refusal instead.
        if (result == 0) {
            EXPECT_STREQ(gradient_refusal(), "threads must be from 0 to 256, not 300") << n;
            EXPECT_EQ(gradient_refusal_kind(), GRADIENT_REFUSED_ARGUMENT) << n;
        } else {
            EXPECT_EQ(gradient_refusal_kind(), GRADIENT_REFUSED_MEMORY) << n;
        }
    }
}

// As errno: a success leaves the reason of the last refusal, and each
// thread has its own.
TEST(RefusalTest, KeptUntilTheNextRefusalOnTheSameThread) {
    const ScopedList scene(one_point);
    std::vector<uint32_t> pixels(64);
    ASSERT_EQ(gradient_check_threads(300), -1);
    // A successful rendering after the refusal, which must not clear it.
    ASSERT_EQ(gradient_render_pixels(&scene.list, pixels.data(), 8, 8, 32), 0);
    EXPECT_STREQ(gradient_refusal(), "threads must be from 0 to 256, not 300");
    std::string other;
    int32_t other_kind = -1;
    // A fresh thread reads its own reason and kind, then makes a call of its own. Joining before
    // any check means `other` and `other_kind` are read only after that thread is done.
    std::thread([&] {
        other = gradient_refusal();
        other_kind = gradient_refusal_kind();
        gradient_check_region(0, 1, 0, 0);
    }).join();
    // A thread that has made no call sees an empty reason and kind NONE, not the reason held by
    // the main thread.
    EXPECT_EQ(other, "");
    EXPECT_EQ(other_kind, GRADIENT_REFUSED_NONE);
    // Whatever the other thread's region check left stays on that thread. The main thread still
    // holds its threads refusal.
    EXPECT_STREQ(gradient_refusal(), "threads must be from 0 to 256, not 300");
    EXPECT_EQ(gradient_refusal_kind(), GRADIENT_REFUSED_ARGUMENT);
}

}  // namespace
