// screen_tour: takes the demo through both examples in a private virtual X
// display and saves a PNG of each screen: the waiting picture, the first and
// the second example. Exits with the demo's own exit status.
#include "rgb_image.h"
#include "x_session.h"

#include <X11/keysym.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

const char* const window_title = "Mireltone Test2 (05/Aug/2005) -Quorrin-";

bool is_white(const RgbImage& shot, int x, int y) { return shot.at(x, y) == Rgb{255, 255, 255}; }

// The waiting picture is white with black diagonals through the corners.
bool looks_like_waiting_picture(const RgbImage& shot) {
    return shot.width >= 640 && shot.height >= 480 && is_white(shot, 320, 0) &&
           shot.at(0, 0) == (Rgb{0, 0, 0}) && shot.at(shot.width - 1, 0) == (Rgb{0, 0, 0});
}


// Screenshots until the picture has stayed the same for a while.
RgbImage settled_picture(Display* display, Window window) {
    RgbImage last = capture_window(display, window);
    for (int tries = 0; tries < 100; ++tries) {
        sleep_ms(200);
        RgbImage next = capture_window(display, window);
        if (next.bytes == last.bytes && !looks_like_waiting_picture(next)) {
            return next;
        }
        last = next;
    }
    return last;
}

bool save(const RgbImage& image, const std::filesystem::path& path) {
    if (image.width == 0 || !write_png(path.string(), image)) {
        std::fprintf(stderr, "could not save %s\n", path.c_str());
        return false;
    }
    std::printf("  %s\n", path.c_str());
    return true;
}

int tour(const std::string& program, const std::filesystem::path& out_dir, const XvfbServer& server) {
    const pid_t pid = start_program({program}, server.display, (out_dir / "program-output.txt").string());
    Display* display = open_display(server.display, 5000);
    // The waiting picture stands only while the first scene renders, so the
    // program is watched in small steps from its start.
    RgbImage waiting;
    Window window = 0;
    const bool caught = display != nullptr &&
                        catch_picture(display, pid, window_title, looks_like_waiting_picture, 5000,
                                      &window, &waiting);
    if (window == 0) {
        std::fprintf(stderr, "the demo's window did not appear\n");
        kill_program(pid);
        if (display) {
            close_display(display);
        }
        return 1;
    }

    std::printf("screenshots:\n");
    bool ok = caught && save(waiting, out_dir / "waiting.png");
    ok = ok && save(settled_picture(display, window), out_dir / "first_example.png");

    focus_window(display, window);
    tap_key(display, XK_space, 150);
    ok = ok && save(settled_picture(display, window), out_dir / "second_example.png");
    tap_key(display, XK_Escape, 150);

    int status = 0;
    const bool ended = wait_for_exit(pid, 15000, &status);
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
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PROGRAM OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path out_dir(argv[2]);
    std::filesystem::create_directories(out_dir);

    XvfbServer server;
    if (!start_xvfb(&server, 800, 600)) {
        std::fprintf(stderr, "could not start Xvfb\n");
        return 1;
    }
    const int status = tour(argv[1], out_dir, server);
    stop_xvfb(&server);
    return status;
}
