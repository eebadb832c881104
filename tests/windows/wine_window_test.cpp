// The Windows build of the demo under Wine, in a private Xvfb server with a
// Wine virtual desktop: the first example with both prompts pixel for pixel,
// space leading to the second example, Escape or a WM_CLOSE ending with exit
// status 0, and the processor time taken while a picture stands. The
// executable comes from GRADIENT_DEMO_EXE, the helper that waits for its
// window to take keys and posts WM_CLOSE from GRADIENT_WINDOW_HELPER_EXE (see
// scripts/windows). Wine's own error reports go to the output file
// test-output/wine.<test>.txt, so that a crash shows there.
#include "golden.h"
#include "x_session.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const char* const desktop_title = "Default - Wine desktop";
const char* const window_title = "Mireltone Test2 (05/Aug/2005) -Quorrin-";
constexpr int desktop_width = 1024;
constexpr int desktop_height = 768;
// Wine can miss a tap that is shorter.
constexpr int hold_ms = 200;

bool has_picture_at(const RgbImage& shot, const RgbImage& picture, int left, int top) {
    for (int y = 0; y < picture.height; ++y) {
        const uint8_t* a = &shot.bytes[(static_cast<size_t>(top + y) * shot.width + left) * 3];
        const uint8_t* b = &picture.bytes[static_cast<size_t>(y) * picture.width * 3];
        if (!std::equal(b, b + picture.width * 3, a)) {
            return false;
        }
    }
    return true;
}

// Whether picture stands anywhere in shot, pixel for pixel.
bool contains_picture(const RgbImage& shot, const RgbImage& picture) {
    for (int top = 0; top + picture.height <= shot.height; ++top) {
        for (int left = 0; left + picture.width <= shot.width; ++left) {
            if (has_picture_at(shot, picture, left, top)) {
                return true;
            }
        }
    }
    return false;
}

// Where the output of a process started under name goes.
std::string output_path(const std::string& name) {
    std::filesystem::create_directories(TEST_OUTPUT_DIR);
    return std::string(TEST_OUTPUT_DIR) + "/wine." + name + ".txt";
}

// The program's output, one file per test.
std::string program_output_path() {
    return output_path(::testing::UnitTest::GetInstance()->current_test_info()->name());
}

std::string required_file(const char* variable) {
    const char* path = std::getenv(variable);
    return path != nullptr && std::filesystem::exists(path) ? path : "";
}

// One Wine prefix, one display and one virtual desktop for all the tests:
// making a prefix takes most of the time.
class WineWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // A prefix and a display of this run's own.
        char prefix_template[] = "/tmp/gradient-wine-XXXXXX";
        if (mkdtemp(prefix_template) == nullptr) {
            return;
        }
        prefix = prefix_template;
        std::filesystem::remove(prefix);  // wineboot makes it afresh
        setenv("WINEPREFIX", prefix.c_str(), 1);
        // Errors only, but all of them: a crash of the program shows.
        setenv("WINEDEBUG", "-all,err+all", 1);
        // Skip the Mono and Gecko installers.
        setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
        if (!start_xvfb(&server, desktop_width, desktop_height)) {
            return;
        }
        // The prefix's server and its processes are not children of this
        // one: they are ended through the server on every way out.
        std::atexit(end_wine);
        // A virtual desktop gives the window the focus and lets wine return
        // the program's own exit status.
        ready = run({"wineboot", "-i"}) == 0 &&
                run({"wine", "reg", "add", "HKCU\\Software\\Wine\\Explorer", "/v", "Desktop", "/d", "Default",
                     "/f"}) == 0 &&
                run({"wine", "reg", "add", "HKCU\\Software\\Wine\\Explorer\\Desktops", "/v", "Default", "/d",
                     std::to_string(desktop_width) + "x" + std::to_string(desktop_height), "/f"}) == 0 &&
                run({"wineserver", "-w"}) == 0;
        display = ready ? open_display(server.display, 5000) : nullptr;
        ready = display != nullptr;
    }

    static void TearDownTestSuite() {
        end_wine();
        if (display != nullptr) {
            close_display(display);
            display = nullptr;
        }
        stop_xvfb(&server);
    }

    // Ends every process of the prefix and removes it; once.
    static void end_wine() {
        if (prefix.empty()) {
            return;
        }
        run({"wineserver", "-k"});
        std::error_code ignored;
        std::filesystem::remove_all(prefix, ignored);
        prefix.clear();
    }

    void SetUp() override {
        ASSERT_TRUE(ready) << "could not make a Wine prefix with a virtual desktop";
        executable = required_file("GRADIENT_DEMO_EXE");
        ASSERT_FALSE(executable.empty()) << "GRADIENT_DEMO_EXE does not name a file";
        ASSERT_FALSE(helper().empty()) << "GRADIENT_WINDOW_HELPER_EXE does not name a file";
        pid = start_program({"wine", executable}, server.display, program_output_path());
        desktop = find_window(display, desktop_title, 60000);
        ASSERT_NE(desktop, 0u) << "no Wine desktop; " << program_state();
        ASSERT_TRUE(desktop_shows("first_screen")) << program_state();
        // Keys reach the program only once the desktop has the X focus and,
        // inside Wine, its window is active with the keyboard acquired. A
        // tap is sent once, after that: a lost tap fails the test.
        focus_window(display, desktop);
        ASSERT_EQ(run({"wine", helper(), "ready", window_title}), 0)
            << "the window never became active and ready for keys; " << program_state();
    }

    void TearDown() override {
        kill_program(pid);
        // The next test starts on a desktop of its own.
        run({"wineserver", "-w"});
    }

    // Runs a command to its end (at most two minutes); its exit status, or -1.
    // Its output goes to test-output/wine.commands.txt (the last command's).
    static int run(const std::vector<std::string>& command) {
        const pid_t child = start_program(command, server.display, output_path("commands"));
        int status = 0;
        if (!wait_for_exit(child, 120000, &status)) {
            kill_program(child);
            return -1;
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Screenshots the desktop until the golden picture stands in it (at most
    // 30 s); the last screenshot goes to the test output folder otherwise.
    // The desktop first found may be the last test's, on its way out: a
    // desktop that gives no screenshot is looked for again.
    bool desktop_shows(const std::string& golden_name) {
        const RgbImage picture = golden_image(golden_name);
        RgbImage shot;
        for (int tries = 0; tries < 150; ++tries) {
            shot = capture_window(display, desktop);
            if (shot.width > 0 && contains_picture(shot, picture)) {
                return true;
            }
            if (shot.width == 0) {
                const Window found = find_window(display, desktop_title, 0);
                desktop = found != 0 ? found : desktop;
            }
            sleep_ms(200);
        }
        const std::string shot_path = std::string(TEST_OUTPUT_DIR) + "/wine-" + golden_name + ".actual.png";
        write_png(shot_path, shot);
        std::printf("%s did not appear within 30 s; the last screenshot is %s\n", golden_name.c_str(),
                    shot_path.c_str());
        return false;
    }

    // What became of the program, for failure messages: still running, or
    // how it ended. A program that has ended is reaped.
    std::string program_state() {
        if (pid < 0) {
            return "the program has ended";
        }
        int status = 0;
        if (!wait_for_exit(pid, 0, &status)) {
            return "the program is still running (see " + program_output_path() + ")";
        }
        pid = -1;
        const std::string how = WIFEXITED(status) ? "with status " + std::to_string(WEXITSTATUS(status))
                                                  : "by signal " + std::to_string(WTERMSIG(status));
        return "the program ended " + how + " (see " + program_output_path() + ")";
    }

    static std::string helper() { return required_file("GRADIENT_WINDOW_HELPER_EXE"); }

    // The program's exit status once it has ended (at most a minute), or
    // -1000.
    int exit_status() {
        int status = 0;
        if (!wait_for_exit(pid, 60000, &status)) {
            return -1000;
        }
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    static std::string prefix;
    static XvfbServer server;
    static Display* display;
    static bool ready;
    std::string executable;
    Window desktop = 0;
    pid_t pid = -1;
};

std::string WineWindowTest::prefix;
XvfbServer WineWindowTest::server;
Display* WineWindowTest::display = nullptr;
bool WineWindowTest::ready = false;

TEST_F(WineWindowTest, BothExamplesThenEscape) {
    tap_key(display, XK_space, hold_ms);
    ASSERT_TRUE(desktop_shows("second_screen")) << "space was tapped once; " << program_state();
    tap_key(display, XK_Escape, hold_ms);
    EXPECT_EQ(exit_status(), 0);
}

// While a picture stands the program takes a few per cent of a core, then a
// WM_CLOSE, as the close button sends it, ends the run with status 0.
TEST_F(WineWindowTest, StandsAtLittleCostAndEndsOnWmClose) {
    constexpr double bound = 0.25;
    // wine runs the program in the process it was started as.
    const double share = cpu_share_over(pid, 3000);
    std::printf("share of a core while the first example stands: %.3f\n", share);
    EXPECT_GT(share, 0.0) << "no processor time read: is this the program's process?";
    EXPECT_LT(share, bound);

    ASSERT_EQ(run({"wine", helper(), "close", window_title}), 0) << "no window titled " << window_title;
    EXPECT_EQ(exit_status(), 0);
}

}  // namespace
