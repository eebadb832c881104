// The Windows build of the demo under Wine, in a private Xvfb server with a
// Wine virtual desktop: the first example with both prompts pixel for pixel,
// space leading to the second example, Escape ending with exit status 0.
// The executable comes from GRADIENT_DEMO_EXE (see scripts/windows).
#include "golden.h"
#include "x_session.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const char* const desktop_title = "Default - Wine desktop";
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

class WineWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* exe = std::getenv("GRADIENT_DEMO_EXE");
        ASSERT_NE(exe, nullptr) << "GRADIENT_DEMO_EXE is not set";
        executable = exe;
        ASSERT_TRUE(std::filesystem::exists(executable)) << executable;

        // A prefix and a display of this run's own.
        char prefix_template[] = "/tmp/gradient-wine-XXXXXX";
        ASSERT_NE(mkdtemp(prefix_template), nullptr);
        prefix = prefix_template;
        std::filesystem::remove(prefix);  // wineboot makes it afresh
        setenv("WINEPREFIX", prefix.c_str(), 1);
        setenv("WINEDEBUG", "-all", 1);
        // Skip the Mono and Gecko installers.
        setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
        ASSERT_TRUE(start_xvfb(&server, desktop_width, desktop_height));

        ASSERT_EQ(run({"wineboot", "-i"}), 0);
        // A virtual desktop gives the window the focus and lets wine return
        // the program's own exit status.
        ASSERT_EQ(run({"wine", "reg", "add", "HKCU\\Software\\Wine\\Explorer", "/v", "Desktop", "/d",
                       "Default", "/f"}),
                  0);
        ASSERT_EQ(run({"wine", "reg", "add", "HKCU\\Software\\Wine\\Explorer\\Desktops", "/v", "Default",
                       "/d", std::to_string(desktop_width) + "x" + std::to_string(desktop_height), "/f"}),
                  0);
        ASSERT_EQ(run({"wineserver", "-w"}), 0);

        display = open_display(server.display, 5000);
        ASSERT_NE(display, nullptr);
    }

    void TearDown() override {
        kill_program(pid);
        run({"wineserver", "-k"});
        if (display != nullptr) {
            close_display(display);
        }
        stop_xvfb(&server);
        if (!prefix.empty()) {
            std::filesystem::remove_all(prefix);
        }
    }

    // Runs a command to its end (at most two minutes); its exit status, or -1.
    int run(const std::vector<std::string>& command) {
        const pid_t child = start_program(command, server.display, output_path());
        int status = 0;
        if (!wait_for_exit(child, 120000, &status)) {
            kill_program(child);
            return -1;
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string output_path() const {
        std::filesystem::create_directories(TEST_OUTPUT_DIR);
        return std::string(TEST_OUTPUT_DIR) + "/wine.output.txt";
    }

    // Screenshots the desktop until the golden picture stands in it (at most
    // 30 s); the last screenshot goes to the test output folder otherwise.
    bool desktop_shows(const std::string& golden_name) {
        const RgbImage picture = golden_image(golden_name);
        RgbImage shot;
        for (int tries = 0; tries < 150; ++tries) {
            shot = capture_window(display, desktop);
            if (shot.width > 0 && contains_picture(shot, picture)) {
                return true;
            }
            sleep_ms(200);
        }
        write_png(std::string(TEST_OUTPUT_DIR) + "/wine-" + golden_name + ".actual.png", shot);
        return false;
    }

    std::string executable;
    std::string prefix;
    XvfbServer server;
    Display* display = nullptr;
    Window desktop = 0;
    pid_t pid = -1;
};

TEST_F(WineWindowTest, BothExamplesThenEscape) {
    pid = start_program({"wine", executable}, server.display, output_path());
    desktop = find_window(display, desktop_title, 60000);
    ASSERT_NE(desktop, 0u) << "no Wine desktop";

    ASSERT_TRUE(desktop_shows("first_screen"));
    focus_window(display, desktop);
    tap_key(display, XK_space, hold_ms);
    ASSERT_TRUE(desktop_shows("second_screen"));
    tap_key(display, XK_Escape, hold_ms);

    int status = 0;
    ASSERT_TRUE(wait_for_exit(pid, 60000, &status)) << "the program did not end";
    pid = -1;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
