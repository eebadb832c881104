// The built demo in a real window of a private Xvfb server: screenshots
// against the golden images, keys sent through XTEST, and the exit status.
#include "golden.h"
#include "x_session.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

const char* const window_title = "Mireltone Test2 (05/Aug/2005) -Quorrin-";
constexpr int picture_timeout_ms = 20000;
constexpr int exit_timeout_ms = 15000;
constexpr int hold_ms = 150;

// Where a started program's standard output and error go.
std::string output_path(const std::string& test_name) {
    std::filesystem::create_directories(TEST_OUTPUT_DIR);
    return std::string(TEST_OUTPUT_DIR) + "/" + test_name + ".output.txt";
}

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool same_picture(const RgbImage& a, const RgbImage& b) {
    return a.width == b.width && a.height == b.height && a.bytes == b.bytes;
}

TEST(DemoWithoutDisplay, SaysSoAndExitsWithMinusOne) {
    const std::string output = output_path("no_display");
    const pid_t pid = start_program({DEMO_PROGRAM}, "", output);
    ASSERT_GT(pid, 0);
    int status = 0;
    const bool ended = wait_for_exit(pid, exit_timeout_ms, &status);
    kill_program(pid);
    ASSERT_TRUE(ended);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 255);
    EXPECT_NE(read_file(output).find("Could not initialize Allegro."), std::string::npos)
        << read_file(output);
}

class DemoWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(start_xvfb(&server, 800, 600)) << "could not start Xvfb";
        display = open_display(server.display, 5000);
        ASSERT_NE(display, nullptr);
        ASSERT_TRUE(has_xtest(display));
        first_screen = golden_image("first_screen");
        ASSERT_GT(first_screen.width, 0);

        // The waiting picture stands only while the first scene renders, a
        // few milliseconds: a preloaded stop_before_blit stops the program
        // just before the finished picture is blitted over it.
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        pid = start_program({DEMO_PROGRAM}, server.display, output_path(name), STOP_BEFORE_BLIT);
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(wait_for_stop(pid, picture_timeout_ms)) << "the program did not reach its first blit";
        window = find_window(display, window_title, picture_timeout_ms);
        ASSERT_NE(window, 0u) << "no window titled " << window_title;
        waiting_shot = capture_window(display, window);
        resume_program(pid);
    }

    void TearDown() override {
        kill_program(pid);
        if (display != nullptr) {
            close_display(display);
        }
        stop_xvfb(&server);
    }

    // Waits for the picture and compares it exactly with the golden image,
    // which the flow tests record from the same drawing calls.
    ::testing::AssertionResult shows(const std::string& golden_name) {
        const RgbImage expected = golden_image(golden_name);
        return matches_golden(wait_for_picture(display, window, expected, picture_timeout_ms),
                              golden_name, GoldenUse::compare_only);
    }

    bool still_running() {
        int status = 0;
        return waitpid(pid, &status, WNOHANG) == 0;
    }

    // The exit status once the program has ended, or -1000 if it has not.
    int exit_status() {
        int status = 0;
        if (!wait_for_exit(pid, exit_timeout_ms, &status)) {
            return -1000;
        }
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    XvfbServer server;
    pid_t pid = -1;
    Display* display = nullptr;
    Window window = 0;
    RgbImage waiting_shot;
    RgbImage first_screen;
};

TEST_F(DemoWindowTest, SpaceLeadsToTheSecondExampleAndEscapeEnds) {
    ASSERT_TRUE(shows("first_screen"));
    focus_window(display, window);
    tap_key(display, XK_space, hold_ms);
    ASSERT_TRUE(shows("second_screen"));
    tap_key(display, XK_Escape, hold_ms);
    EXPECT_EQ(exit_status(), 0);
    EXPECT_EQ(find_window(display, window_title, 0), 0u) << "the window is still there";
}

TEST_F(DemoWindowTest, EscapeInTheFirstExampleEnds) {
    ASSERT_TRUE(shows("first_screen"));
    focus_window(display, window);
    tap_key(display, XK_Escape, hold_ms);
    EXPECT_EQ(exit_status(), 0);
}

// While space is held the first example stays; while Escape is held the
// program goes on: each acts on its release.
TEST_F(DemoWindowTest, HeldKeysActOnRelease) {
    ASSERT_TRUE(shows("first_screen"));
    focus_window(display, window);

    press_key(display, XK_space);
    sleep_ms(400);
    EXPECT_TRUE(same_picture(capture_window(display, window), first_screen));
    release_key(display, XK_space);
    ASSERT_TRUE(shows("second_screen"));

    press_key(display, XK_Escape);
    sleep_ms(400);
    EXPECT_TRUE(still_running());
    release_key(display, XK_Escape);
    EXPECT_EQ(exit_status(), 0);
}

TEST_F(DemoWindowTest, ShowsTheWaitingPictureWhileRendering) {
    EXPECT_TRUE(matches_golden(waiting_shot, "wait_screen", GoldenUse::compare_only));
    ASSERT_TRUE(shows("first_screen"));
    focus_window(display, window);
    tap_key(display, XK_Escape, hold_ms);
    EXPECT_EQ(exit_status(), 0);
}

}  // namespace
