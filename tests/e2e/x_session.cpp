#include "x_session.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point deadline_after(int ms) { return Clock::now() + std::chrono::milliseconds(ms); }

// The argument vector as exec wants it.
std::vector<char*> exec_arguments(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    return args;
}

// Every process started here and not yet reaped. A test process that ends
// before its own clean-up has run (exit() from Xlib, an uncaught exception,
// a fatal signal) ends them by their ids first; each child also dies with
// its parent, for the road no handler sees (SIGKILL). A plain array, so
// that a signal handler may walk it.
constexpr int max_started = 64;
volatile pid_t started[max_started];

void end_started_processes() {
    for (int i = 0; i < max_started; ++i) {
        const pid_t pid = started[i];
        if (pid > 0) {
            started[i] = 0;
            kill(pid, SIGKILL);
            int status = 0;
            waitpid(pid, &status, 0);
        }
    }
}

const int fatal_signals[] = {SIGTERM, SIGINT, SIGHUP, SIGABRT, SIGSEGV, SIGBUS, SIGFPE};

void on_fatal_signal(int number) {
    end_started_processes();
    signal(number, SIG_DFL);
    raise(number);
}

// Installed once, before the first process starts.
void install_process_cleanup() {
    static bool installed = false;
    if (installed) {
        return;
    }
    installed = true;
    std::atexit(end_started_processes);
    for (int number : fatal_signals) {
        signal(number, on_fatal_signal);
    }
}

void remember_started(pid_t pid) {
    for (int i = 0; i < max_started; ++i) {
        if (started[i] == 0) {
            started[i] = pid;
            return;
        }
    }
}

void forget_started(pid_t pid) {
    for (int i = 0; i < max_started; ++i) {
        if (started[i] == pid) {
            started[i] = 0;
        }
    }
}

// Forks a child that dies with its parent; in the child, setup runs and then
// argv is executed. The parent gets the child's pid, remembered, or -1.
template <typename Setup>
pid_t fork_program(const std::vector<std::string>& argv, Setup setup) {
    install_process_cleanup();
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // The parent's list of processes is not the child's to end.
        for (int number : fatal_signals) {
            signal(number, SIG_DFL);
        }
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) {
            _exit(127);
        }
        setup();
        std::vector<char*> args = exec_arguments(argv);
        execvp(args[0], args.data());
        _exit(127);
    }
    if (pid > 0) {
        remember_started(pid);
    }
    return pid;
}

// X errors. The windows watched belong to other programs and may be
// destroyed between any two requests; Xlib's default handler would then end
// the whole test process. This handler never ends it. Inside an ErrorTrap a
// window that has gone is an answer, kept for the trap; any other error is a
// fault of the test and is printed.
bool trapping = false;
bool window_gone = false;

// A destroyed window shows as BadWindow, as BadDrawable when read from, and
// as BadMatch when it was unmapped between two requests.
bool means_window_gone(int error_code) {
    return error_code == BadWindow || error_code == BadDrawable || error_code == BadMatch;
}

int on_x_error(Display* display, XErrorEvent* error) {
    if (trapping && means_window_gone(error->error_code)) {
        window_gone = true;
        return 0;
    }
    char text[256];
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "X error: %s (request %d)\n", text, error->request_code);
    return 0;
}

// The requests made while a trap stands, on one display, may meet a window
// that has gone. Replies to requests made before it are flushed out first,
// and its own at its end, so that each error is met inside or outside.
class ErrorTrap {
public:
    explicit ErrorTrap(Display* display) : display_(display) {
        XSync(display_, False);
        window_gone = false;
        trapping = true;
    }
    ~ErrorTrap() {
        XSync(display_, False);
        trapping = false;
    }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // Whether a request so far met a window that has gone.
    bool gone() {
        XSync(display_, False);
        return window_gone;
    }

private:
    Display* display_;
};

// The first window at or below window, depth first, that matches. A window
// destroyed during the search matches nothing and has no children; matches
// is called inside a trap.
template <typename Matches>
Window search_tree(Display* display, Window window, Matches matches) {
    if (matches(window)) {
        return window;
    }
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) {
        return 0;
    }
    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        found = search_tree(display, children[i], matches);
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

// The shift and width of a channel mask such as 0xff0000.
int mask_shift(unsigned long mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

}  // namespace

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool start_xvfb(XvfbServer* server, int width, int height) {
    int fds[2];
    if (pipe(fds) != 0) {
        return false;
    }
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const std::string displayfd = std::to_string(fds[1]);
    const std::vector<std::string> argv = {"Xvfb", "-displayfd", displayfd, "-screen", "0", screen,
                                           "-nolisten", "tcp", "-noreset"};
    const pid_t pid = fork_program(argv, [&fds] {
        close(fds[0]);
        const int null_fd = open("/dev/null", O_WRONLY);
        dup2(null_fd, STDOUT_FILENO);
        dup2(null_fd, STDERR_FILENO);
    });
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return false;
    }
    server->pid = pid;

    // Xvfb writes its display number once it accepts connections.
    std::string number;
    const auto deadline = deadline_after(15000);
    while (Clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
            char c = 0;
            if (read(fds[0], &c, 1) != 1) {
                break;
            }
            if (c == '\n') {
                break;
            }
            number += c;
        }
    }
    close(fds[0]);
    if (number.empty()) {
        stop_xvfb(server);
        return false;
    }
    server->display = ":" + number;
    return true;
}

void stop_xvfb(XvfbServer* server) {
    if (server->pid > 0) {
        kill(server->pid, SIGTERM);
        int status = 0;
        if (!wait_for_exit(server->pid, 5000, &status)) {
            kill_program(server->pid);
        }
    }
    server->pid = -1;
}

pid_t start_program(const std::vector<std::string>& argv, const std::string& display,
                    const std::string& output_path, const std::string& preload) {
    return fork_program(argv, [&] {
        const int out = open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0) {
            dup2(out, STDOUT_FILENO);
            dup2(out, STDERR_FILENO);
        }
        const int null_in = open("/dev/null", O_RDONLY);
        dup2(null_in, STDIN_FILENO);
        if (display.empty()) {
            unsetenv("DISPLAY");
        } else {
            setenv("DISPLAY", display.c_str(), 1);
        }
        if (!preload.empty()) {
            setenv("LD_PRELOAD", preload.c_str(), 1);
            // A program built with AddressSanitizer wants its runtime first
            // among its libraries; a preloaded one comes before it, harmlessly.
            const char* asan = getenv("ASAN_OPTIONS");
            const std::string options = std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0";
            setenv("ASAN_OPTIONS", options.c_str(), 1);
        }
    });
}

bool wait_for_exit(pid_t pid, int timeout_ms, int* status) {
    const auto deadline = deadline_after(timeout_ms);
    for (;;) {
        const pid_t done = waitpid(pid, status, WNOHANG);
        if (done == pid) {
            forget_started(pid);
            return true;
        }
        if (done < 0 || Clock::now() >= deadline) {
            return false;
        }
        sleep_ms(10);
    }
}

void kill_program(pid_t pid) {
    if (pid <= 0) {
        return;
    }
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    forget_started(pid);
}

bool wait_for_stop(pid_t pid, int timeout_ms) {
    const auto deadline = deadline_after(timeout_ms);
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG | WUNTRACED);
        if (done == pid && WIFSTOPPED(status)) {
            return true;
        }
        if (done != 0 || Clock::now() >= deadline) {
            return false;
        }
        sleep_ms(5);
    }
}

void resume_program(pid_t pid) { kill(pid, SIGCONT); }

double cpu_seconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name, in parentheses, may hold spaces: the fields are
    // counted from after its closing parenthesis, where field 3 (state)
    // begins; utime and stime are fields 14 and 15.
    const size_t name_end = stat.rfind(')');
    if (name_end == std::string::npos) {
        return -1;
    }
    std::istringstream fields(stat.substr(name_end + 2));
    std::string field;
    unsigned long long ticks = 0;
    for (int number = 3; number <= 15 && (fields >> field); ++number) {
        if (number >= 14) {
            ticks += std::stoull(field);
        }
    }
    return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double cpu_share_over(pid_t pid, int ms) {
    const auto start = Clock::now();
    const double before = cpu_seconds(pid);
    sleep_ms(ms);
    const double used = cpu_seconds(pid) - before;
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    return used / elapsed.count();
}

Display* open_display(const std::string& name, int timeout_ms) {
    const auto deadline = deadline_after(timeout_ms);
    for (;;) {
        Display* display = XOpenDisplay(name.c_str());
        if (display != nullptr) {
            XSetErrorHandler(on_x_error);
        }
        if (display != nullptr || Clock::now() >= deadline) {
            return display;
        }
        sleep_ms(50);
    }
}

void close_display(Display* display) { XCloseDisplay(display); }

Window find_window(Display* display, const std::string& title, int timeout_ms) {
    auto titled = [display, &title](Window window) {
        char* name = nullptr;
        if (!XFetchName(display, window, &name) || name == nullptr) {
            return false;
        }
        const bool match = title == name;
        XFree(name);
        return match;
    };
    const auto deadline = deadline_after(timeout_ms);
    for (;;) {
        ErrorTrap trap(display);
        const Window window = search_tree(display, DefaultRootWindow(display), titled);
        if (window != 0) {
            return window;
        }
        if (Clock::now() >= deadline) {
            return 0;
        }
        sleep_ms(20);
    }
}

bool has_any_window(Display* display) {
    const Window root = DefaultRootWindow(display);
    ErrorTrap trap(display);
    return search_tree(display, root, [root](Window window) { return window != root; }) != 0;
}

void request_close(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // A window that has gone needs no asking.
    ErrorTrap trap(display);
    XSendEvent(display, window, False, NoEventMask, &event);
}

void focus_window(Display* display, Window window) {
    // A window that has gone takes no focus.
    ErrorTrap trap(display);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable) {
        XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    }
    XWarpPointer(display, None, window, 0, 0, 0, 0, 1, 1);
}

RgbImage capture_window(Display* display, Window window) {
    // A window that goes between the two requests gives no image.
    XImage* image = nullptr;
    XWindowAttributes attributes;
    {
        ErrorTrap trap(display);
        if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) {
            return {};
        }
        image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                          static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        if (image != nullptr && trap.gone()) {
            XDestroyImage(image);
            image = nullptr;
        }
    }
    if (image == nullptr) {
        return {};
    }
    const int red_shift = mask_shift(image->red_mask);
    const int green_shift = mask_shift(image->green_mask);
    const int blue_shift = mask_shift(image->blue_mask);
    RgbImage result = make_image(attributes.width, attributes.height);
    for (int y = 0; y < attributes.height; ++y) {
        for (int x = 0; x < attributes.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            result.set(x, y,
                       {static_cast<int>((pixel & image->red_mask) >> red_shift),
                        static_cast<int>((pixel & image->green_mask) >> green_shift),
                        static_cast<int>((pixel & image->blue_mask) >> blue_shift)});
        }
    }
    XDestroyImage(image);
    return result;
}

RgbImage wait_for_picture(Display* display, Window window, const RgbImage& expected,
                          int timeout_ms) {
    const auto deadline = deadline_after(timeout_ms);
    for (;;) {
        RgbImage shot = capture_window(display, window);
        if ((shot.width == expected.width && shot.height == expected.height &&
             shot.bytes == expected.bytes) ||
            Clock::now() >= deadline) {
            return shot;
        }
        sleep_ms(20);
    }
}

bool has_xtest(Display* display) {
    int event_base = 0;
    int error_base = 0;
    int major = 0;
    int minor = 0;
    return XTestQueryExtension(display, &event_base, &error_base, &major, &minor) != 0;
}

void press_key(Display* display, unsigned long keysym) {
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, keysym), True, CurrentTime);
    XSync(display, False);
}

void release_key(Display* display, unsigned long keysym) {
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, keysym), False, CurrentTime);
    XSync(display, False);
}

void tap_key(Display* display, unsigned long keysym, int hold_ms) {
    press_key(display, keysym);
    sleep_ms(hold_ms);
    release_key(display, keysym);
}
