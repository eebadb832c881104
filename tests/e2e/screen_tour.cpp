// screen_tour: takes the demo through both examples in a private virtual X
// display and saves a PNG of each screen: the waiting picture, the first and
// the second example. Exits with the demo's own exit status.
// Usage: screen_tour [--slow] OUTPUT_FOLDER PROGRAM [ARGUMENT...]
// The program may be a wrapper that runs the demo, such as valgrind. --slow is
// for such a wrapper: it skips the waiting picture (caught by preloading
// stop_before_blit into the program) and holds keys down for two seconds, so
// that the demo's keyboard thread sees each key down before it sees it up.
#include "rgb_image.h"
#include "x_session.h"

#include <X11/keysym.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const char* const window_title = "Mireltone Test2 (05/Aug/2005) -Quorrin-";

bool is_white(const RgbImage& shot, int x, int y) { return shot.at(x, y) == Rgb{255, 255, 255}; }

// The waiting picture is white with black diagonals through the corners.
bool looks_like_waiting_picture(const RgbImage& shot) {
    return shot.width >= 640 && shot.height >= 480 && is_white(shot, 320, 0) &&
           shot.at(0, 0) == (Rgb{0, 0, 0}) && shot.at(shot.width - 1, 0) == (Rgb{0, 0, 0});
}


// A finished example: the gradient reaches the top-left corner, which is
// black before anything is drawn and on the waiting picture's diagonal.
bool looks_like_example(const RgbImage& shot) {
    return shot.width >= 640 && shot.height >= 480 && !(shot.at(0, 0) == Rgb{0, 0, 0}) &&
           !looks_like_waiting_picture(shot);
}

// Screenshots (for up to a minute) until an example other than `unlike` has
// stayed the same for a while, prompts included.
RgbImage settled_example(Display* display, Window window, const RgbImage& unlike) {
    RgbImage last = capture_window(display, window);
    for (int tries = 0; tries < 300; ++tries) {
        sleep_ms(200);
        RgbImage next = capture_window(display, window);
        if (next.bytes == last.bytes && looks_like_example(next) && next.bytes != unlike.bytes) {
            return next;
        }
        last = next;
    }
    return {};
}

bool save(const RgbImage& image, const std::filesystem::path& path) {
    if (image.width == 0 || !write_png(path.string(), image)) {
        std::fprintf(stderr, "could not save %s\n", path.c_str());
        return false;
    }
    std::printf("  %s\n", path.c_str());
    return true;
}

int tour(const std::vector<std::string>& command, const std::filesystem::path& out_dir,
         const XvfbServer& server, bool slow) {
    const bool catch_waiting = !slow;
    const int hold_ms = slow ? 2000 : 150;
    Display* display = open_display(server.display, 5000);
    // The waiting picture stands only while the first scene renders, a few
    // milliseconds: a preloaded stop_before_blit stops the program just
    // before the finished picture is blitted over it.
    const pid_t pid = start_program(command, server.display, (out_dir / "program-output.txt").string(),
                                    catch_waiting ? STOP_BEFORE_BLIT : "");
    const bool stopped = catch_waiting && wait_for_stop(pid, 20000);
    const Window window = display != nullptr ? find_window(display, window_title, slow ? 120000 : 20000) : 0;
    RgbImage waiting;
    if (stopped) {
        waiting = capture_window(display, window);
        resume_program(pid);
    }
    const bool caught = stopped && looks_like_waiting_picture(waiting);
    if (window == 0) {
        std::fprintf(stderr, "the demo's window did not appear\n");
        kill_program(pid);
        if (display) {
            close_display(display);
        }
        return 1;
    }

    std::printf("screenshots:\n");
    bool ok = !catch_waiting || (caught && save(waiting, out_dir / "waiting.png"));
    const RgbImage first = settled_example(display, window, RgbImage{});
    ok = ok && save(first, out_dir / "first_example.png");

    focus_window(display, window);
    tap_key(display, XK_space, hold_ms);
    ok = ok && save(settled_example(display, window, first), out_dir / "second_example.png");
    tap_key(display, XK_Escape, hold_ms);

    int status = 0;
    const bool ended = wait_for_exit(pid, 60000, &status);
    close_display(display);
    if (!ended) {
        std::fprintf(stderr, "the demo did not end after Escape\n");
        kill_program(pid);
        return 1;
    }
    const int exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::printf("the demo ended with exit status %d\n", exit_status);
    return ok ? exit_status : 1;
}

}  // namespace

int main(int argc, char** argv) {
    int first = 1;
    const bool slow = argc > 1 && std::string(argv[1]) == "--slow";
    if (slow) {
        ++first;
    }
    if (argc - first < 2) {
        std::fprintf(stderr, "usage: %s [--slow] OUTPUT_FOLDER PROGRAM [ARGUMENT...]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path out_dir(argv[first]);
    std::filesystem::create_directories(out_dir);
    const std::vector<std::string> command(argv + first + 1, argv + argc);

    XvfbServer server;
    if (!start_xvfb(&server, 800, 600)) {
        std::fprintf(stderr, "could not start Xvfb\n");
        return 1;
    }
    const int status = tour(command, out_dir, server, slow);
    stop_xvfb(&server);
    return status;
}
