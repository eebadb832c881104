// The demo's own code run against the scripted stand-in library: start-up
// failures, the calls of a whole run, the key flow and the screens shown.
#include "demo.h"
#include "example_scenes.h"
#include "failing_malloc.h"
#include "fake_library.h"
#include "golden.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

const std::string title_call = "set_window_title Mireltone Test2 (05/Aug/2005) -Quorrin-";
const Calls wait_screen_calls = {
    "clear_to_color screen (255,255,255)",
    "line screen 0,0 639,479 (0,0,0)",
    "line screen 0,479 639,0 (0,0,0)",
    "textout screen \"caculating on backbuffer (stand by...)\" 320,240 (0,0,0) on (255,255,255)",
};
const Calls present_calls = {
    "render_gradient backbuffer",
    "blit backbuffer to screen 0,0 0,0 640x480",
    "source_list_clear",
};
const std::string next_prompt = "textout screen \"hit spacebar for next example\" 320,235 (0,0,0) on none";
const std::string quit_prompt = "textout screen \"hit escape to quit\" 320,245 (0,0,0) on none";
const Calls teardown_calls = {
    "destroy_bitmap backbuffer",
    "set_gfx_mode text 80x25 0x0",
    "remove_keyboard",
    "allegro_exit",
};

Calls joined(std::initializer_list<Calls> parts) {
    Calls all;
    for (const Calls& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// The scenes as the list holds them when they are rendered.
const std::vector<SourceArgs> first_scene = stored(first_example_sources());
const std::vector<SourceArgs> second_scene = stored(second_example_sources());

// The keyboard calls and, among them, each rendering ("render") and the
// start of the teardown ("end"): enough to see when each wait ended. With
// pauses, also each pause of a wait ("idle").
enum class Pauses { left_out, shown };

std::string flow_trace(Pauses pauses = Pauses::left_out) {
    std::string trace;
    for (const std::string& call : fake().calls) {
        std::string item;
        if (call == "?" || call.rfind("poll:", 0) == 0 || (call == "idle" && pauses == Pauses::shown)) {
            item = call;
        } else if (call.rfind("render_gradient", 0) == 0) {
            item = "render";
        } else if (call.rfind("destroy_bitmap", 0) == 0) {
            item = "end";
        } else {
            continue;
        }
        trace += (trace.empty() ? "" : " ") + item;
    }
    return trace;
}

class DemoFlowTest : public ::testing::Test {
protected:
    void SetUp() override { begin_run(); }
    void TearDown() override { end_run(); }

    // Runs the demo with a polling driver that applies one state per poll.
    int run(const std::vector<std::string>& key_states) {
        fake().key_states = key_states;
        return run_demo();
    }
};

struct StartUpFailure {
    const char* what;
    int init;
    int keyboard;
    int windowed;
    int fullscreen;
    bool backbuffer_fails;
    int status;
    Calls calls;
};

std::ostream& operator<<(std::ostream& out, const StartUpFailure& f) { return out << f.what; }

class StartUpFailureTest : public DemoFlowTest, public ::testing::WithParamInterface<StartUpFailure> {};

// Each failure returns at once: nothing after the failing step is tried and
// nothing before it is undone.
TEST_P(StartUpFailureTest, ShowsItsMessageAndReturnsItsStatus) {
    const StartUpFailure& f = GetParam();
    fake().init_result = f.init;
    fake().keyboard_result = f.keyboard;
    fake().windowed_result = f.windowed;
    fake().fullscreen_result = f.fullscreen;
    fake().backbuffer_fails = f.backbuffer_fails;
    EXPECT_EQ(run({}), f.status);
    EXPECT_EQ(fake().calls, f.calls);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartUpFailureTest,
    ::testing::Values(
        StartUpFailure{"library", -1, 0, 0, 0, false, -1,
                       {"allegro_init", "allegro_message Could not initialize Allegro."}},
        StartUpFailure{"keyboard", 0, -1, 0, 0, false, -2,
                       {"allegro_init", "install_keyboard", "allegro_message Keyboard failed."}},
        StartUpFailure{"both modes", 0, 0, -1, -1, false, -3,
                       {"allegro_init", "install_keyboard", "set_color_depth 32",
                        "set_gfx_mode windowed 640x480 0x0", "set_gfx_mode fullscreen 640x480 0x0",
                        "allegro_message Could not set gfx mode."}},
        StartUpFailure{"back buffer", 0, 0, 0, 0, true, -4,
                       {"allegro_init", "install_keyboard", "set_color_depth 32",
                        "set_gfx_mode windowed 640x480 0x0", "create_bitmap_ex 32 640x480"}}),
    [](const ::testing::TestParamInfo<StartUpFailure>& info) {
        std::string name = info.param.what;
        for (char& c : name) {
            c = c == ' ' ? '_' : c;
        }
        return name;
    });

const Calls start_up_calls = {"allegro_init", "install_keyboard", "set_color_depth 32"};
const Calls buffer_calls = {"create_bitmap_ex 32 640x480", "clear_to_color backbuffer (0,0,0)", title_call,
                            "set_close_button_callback"};

Calls whole_run_calls(const Calls& mode_calls) {
    return joined({start_up_calls, mode_calls, buffer_calls,
                   wait_screen_calls, present_calls, {next_prompt, quit_prompt},
                   wait_screen_calls, present_calls, {quit_prompt},
                   teardown_calls});
}

TEST_F(DemoFlowTest, WholeRunThroughBothExamples) {
    EXPECT_EQ(run({"", "S", "", "E", ""}), 0);
    EXPECT_FALSE(fake().script_ran_out);
    EXPECT_EQ(calls_without_keys(), whole_run_calls({"set_gfx_mode windowed 640x480 0x0"}));

    ASSERT_EQ(fake().rendered_scenes.size(), 2u);
    EXPECT_EQ(fake().rendered_scenes[0], first_scene);
    EXPECT_EQ(fake().rendered_scenes[1], second_scene);
    // Emptied by each present_scene, before the prompts.
    EXPECT_EQ(fake().list_counts_at_prompts, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(fake().list_heads_null_at_prompts, (std::vector<bool>{true, true, true}));

    // The waiting picture stands while each scene renders; the key loops
    // look at the finished pictures with their prompts.
    ASSERT_EQ(fake().screens_while_rendering.size(), 2u);
    EXPECT_TRUE(matches_golden(fake().screens_while_rendering[0], "wait_screen"));
    EXPECT_EQ(fake().screens_while_rendering[1].bytes, fake().screens_while_rendering[0].bytes);
    ASSERT_EQ(fake().screens_at_keys.size(), 2u);
    EXPECT_TRUE(matches_golden(fake().screens_at_keys[0], "first_screen"));
    EXPECT_TRUE(matches_golden(fake().screens_at_keys[1], "second_screen"));
}

TEST_F(DemoFlowTest, FullScreenWhenNoWindowIsGranted) {
    fake().windowed_result = -1;
    EXPECT_EQ(run({"S", "", "E", ""}), 0);
    EXPECT_EQ(calls_without_keys(), whole_run_calls({"set_gfx_mode windowed 640x480 0x0",
                                                     "set_gfx_mode fullscreen 640x480 0x0"}));
}

struct KeyFlow {
    const char* what;
    std::string keys_at_start;  // the key state before the first poll
    std::vector<std::string> key_states;
    std::string trace;
};

std::ostream& operator<<(std::ostream& out, const KeyFlow& k) { return out << k.what; }

class KeyFlowTest : public DemoFlowTest, public ::testing::WithParamInterface<KeyFlow> {};

// "?" asks whether the driver needs polling, "poll:X" is a poll after which X
// is down; the key loop asks on every pass, a wait for a tap once.
TEST_P(KeyFlowTest, FollowsTheKeys) {
    const KeyFlow& k = GetParam();
    key[KEY_ESC] = k.keys_at_start.find('E') != std::string::npos;
    EXPECT_EQ(run(k.key_states), 0);
    EXPECT_FALSE(fake().script_ran_out) << "the program still waited for keys";
    EXPECT_EQ(flow_trace(), k.trace);
    EXPECT_EQ(calls_without_keys().back(), "allegro_exit");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, KeyFlowTest,
    ::testing::Values(
        KeyFlow{"space then Escape", "", {"", "S", "", "E", ""},
                "render ? poll: ? poll:S ? poll: render ? poll:E ? poll: end"},
        KeyFlow{"Escape in the first example waits for its release", "", {"E", "E", ""},
                "render ? poll:E ? poll:E poll: end"},
        KeyFlow{"both keys down: Escape wins and the second example is never shown", "",
                {"ES", ""}, "render ? poll:ES ? poll: end"},
        KeyFlow{"space held: the second rendering starts on its release", "",
                {"S", "S", "S", "", "E", ""},
                "render ? poll:S ? poll:S poll:S poll: render ? poll:E ? poll: end"},
        KeyFlow{"space in the second example, then a whole Escape tap", "",
                {"S", "", "S", "", "", "E", ""},
                "render ? poll:S ? poll: render ? poll:S ? poll: ? poll: poll:E poll: end"},
        KeyFlow{"other keys do nothing", "", {"A", "S", "A", "", "A", "E", ""},
                "render ? poll:A ? poll:S ? poll:A render ? poll: ? poll:A ? poll:E ? poll: end"},
        // Not acted on while space is awaited; still down when the second
        // example's key loop looks, so that loop takes the Escape exit.
        KeyFlow{"Escape pressed while waiting for space to come up", "", {"S", "ES", "E", "E", ""},
                "render ? poll:S ? poll:ES poll:E render ? poll:E ? poll: end"},
        KeyFlow{"Escape up again before the key loop looks", "E", {"", "S", "", "E", ""},
                "render ? poll: ? poll:S ? poll: render ? poll:E ? poll: end"}),
    [](const ::testing::TestParamInfo<KeyFlow>& info) {
        return "row" + std::to_string(info.index);
    });

// Each pass of a wait that does not end it gives the processor up once: the
// pause comes after the key loop's tests, and before each poll of a wait for
// a tap.
TEST_F(DemoFlowTest, EveryPassThatWaitsOnPauses) {
    EXPECT_EQ(run({"", "S", "S", "", "E", ""}), 0);
    EXPECT_EQ(flow_trace(Pauses::shown),
              "render ? poll: idle ? poll:S ? idle poll:S idle poll: render ? poll:E ? idle poll: end");
}

struct CloseButton {
    const char* what;
    std::vector<std::string> key_states;
    int close_while_rendering;  // the n-th rendering; 0 for none
    std::string trace;
};

std::ostream& operator<<(std::ostream& out, const CloseButton& c) { return out << c.what; }

class CloseButtonTest : public DemoFlowTest, public ::testing::WithParamInterface<CloseButton> {};

// The close button acts as an Escape tap wherever a key is awaited: the run
// goes through the normal teardown and returns 0.
TEST_P(CloseButtonTest, EndsTheRunThroughTheTeardown) {
    const CloseButton& c = GetParam();
    fake().close_while_rendering = c.close_while_rendering;
    EXPECT_EQ(run(c.key_states), 0);
    EXPECT_FALSE(fake().script_ran_out) << "the program still waited for keys";
    EXPECT_EQ(flow_trace(), c.trace);
    const Calls calls = calls_without_keys();
    ASSERT_GE(calls.size(), teardown_calls.size());
    EXPECT_EQ(Calls(calls.end() - teardown_calls.size(), calls.end()), teardown_calls);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, CloseButtonTest,
    ::testing::Values(
        CloseButton{"in the first example", {"", "C"}, 0, "render ? poll: ? poll:C ? end"},
        CloseButton{"while the release of space is awaited", {"S", "S", "SC"}, 0,
                    "render ? poll:S ? poll:S poll:SC end"},
        CloseButton{"in the second example", {"S", "", "", "C"}, 0,
                    "render ? poll:S ? poll: render ? poll: ? poll:C ? end"},
        CloseButton{"while a whole Escape tap is awaited", {"S", "", "S", "", "", "C"}, 0,
                    "render ? poll:S ? poll: render ? poll:S ? poll: ? poll: poll:C end"},
        CloseButton{"while the release of Escape is awaited", {"E", "E", "EC"}, 0,
                    "render ? poll:E ? poll:E poll:EC end"},
        // The rendering goes on; the key loop that follows ends the run.
        CloseButton{"during the second rendering", {"S", "", ""}, 2,
                    "render ? poll:S ? poll: render ? poll: ? end"}),
    [](const ::testing::TestParamInfo<CloseButton>& info) {
        return "moment" + std::to_string(info.index);
    });

// Escape held through the first rendering: only column 0 of each row is
// computed, the rest of the freshly cleared buffer stays black, and the
// picture is still shown with its prompts.
TEST_F(DemoFlowTest, EscapeHeldWhileRendering) {
    key[KEY_ESC] = 1;
    EXPECT_EQ(run({"E", ""}), 0);
    ASSERT_EQ(fake().screens_at_keys.size(), 1u);
    const RgbImage& shown = fake().screens_at_keys[0];
    const RgbImage first_example = golden_image("first_example");
    ASSERT_EQ(first_example.height, 480);
    for (int y = 0; y < 480; y += 7) {
        ASSERT_EQ(shown.at(0, y), first_example.at(0, y)) << "row " << y;
        ASSERT_EQ(shown.at(1, y), (Rgb{0, 0, 0})) << "row " << y;
        ASSERT_EQ(shown.at(639, y), (Rgb{0, 0, 0})) << "row " << y;
    }
    EXPECT_EQ(fake().list_counts_at_prompts, (std::vector<int>{0, 0}));
    EXPECT_EQ(calls_without_keys(), joined({start_up_calls, {"set_gfx_mode windowed 640x480 0x0"},
                                            buffer_calls, wait_screen_calls, present_calls,
                                            {next_prompt, quit_prompt}, teardown_calls}));
}

// A driver that fills the key array by itself: poll_keyboard is never called.
TEST_F(DemoFlowTest, DriverThatNeedsNoPolling) {
    fake().needs_poll = false;
    drive_keys_by_itself({"S", "E"});
    EXPECT_EQ(run_demo(), 0);
    EXPECT_EQ(key_calls().find("poll:"), std::string::npos);
    EXPECT_EQ(fake().rendered_scenes.size(), 2u);
    EXPECT_EQ(calls_without_keys(), whole_run_calls({"set_gfx_mode windowed 640x480 0x0"}));
}

// The library's own thread presses the close button while the second
// example stands.
TEST_F(DemoFlowTest, CloseButtonFromTheLibrarysThread) {
    fake().needs_poll = false;
    drive_keys_by_itself({"S", "C"});
    EXPECT_EQ(run_demo(), 0);
    EXPECT_EQ(fake().rendered_scenes.size(), 2u);
    EXPECT_EQ(calls_without_keys(), whole_run_calls({"set_gfx_mode windowed 640x480 0x0"}));
}

// Each source record is one allocation, in the order of the scene tables:
// the n-th source of the first scene is allocation n, and the n-th of the
// second is allocation n after the first scene's rendering (which takes
// allocations of its own). When one fails, that picture lacks the source
// and the run goes on; the list stays consistent (a leak would show in the
// sanitizer build).
class AllocationFailureTest : public DemoFlowTest, public ::testing::WithParamInterface<int> {
protected:
    void TearDown() override {
        allow_allocations();
        DemoFlowTest::TearDown();
    }
};

TEST_P(AllocationFailureTest, PictureLacksTheSourceAndTheRunGoesOn) {
    const int failing = GetParam();
    std::vector<SourceArgs> first = first_scene;
    std::vector<SourceArgs> second = second_scene;
    if (failing <= 4) {
        first.erase(first.begin() + (failing - 1));
    } else {
        second.erase(second.begin() + (failing - 5));
    }

    fake().key_states = {"S", "", "E", ""};
    if (failing <= 4) {
        fail_nth_allocation(failing);
    } else {
        fake().fail_nth_allocation_after_first_picture = failing - 4;
    }
    EXPECT_EQ(run_demo(), 0);
    allow_allocations();

    ASSERT_EQ(fake().rendered_scenes.size(), 2u);
    EXPECT_EQ(fake().rendered_scenes[0], first);
    EXPECT_EQ(fake().rendered_scenes[1], second);
    EXPECT_EQ(fake().rendered_counts_match_chains, (std::vector<bool>{true, true}));
    EXPECT_EQ(fake().list_counts_at_prompts, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(calls_without_keys(), whole_run_calls({"set_gfx_mode windowed 640x480 0x0"}));
}

INSTANTIATE_TEST_SUITE_P(EachSource, AllocationFailureTest, ::testing::Range(1, 10));

// The screen's reported size sets the buffer, the blit and the texts; the
// scenes keep their fixed positions.
TEST_F(DemoFlowTest, ScreenOfAnotherSize) {
    fake().screen_width = 800;
    fake().screen_height = 600;
    EXPECT_EQ(run({"S", "", "E", ""}), 0);
    const Calls calls = calls_without_keys();
    auto has = [&calls](const std::string& call) {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    };
    EXPECT_TRUE(has("create_bitmap_ex 32 800x600"));
    EXPECT_TRUE(has("line screen 0,0 799,599 (0,0,0)"));
    EXPECT_TRUE(has("line screen 0,599 799,0 (0,0,0)"));
    EXPECT_TRUE(has("textout screen \"caculating on backbuffer (stand by...)\" 400,300 (0,0,0) on (255,255,255)"));
    EXPECT_TRUE(has("blit backbuffer to screen 0,0 0,0 800x600"));
    EXPECT_TRUE(has("textout screen \"hit spacebar for next example\" 400,295 (0,0,0) on none"));
    EXPECT_TRUE(has("textout screen \"hit escape to quit\" 400,305 (0,0,0) on none"));
    ASSERT_EQ(fake().rendered_scenes.size(), 2u);
    EXPECT_EQ(fake().rendered_scenes[0], first_scene);
    EXPECT_EQ(fake().rendered_scenes[1], second_scene);
}

}  // namespace
