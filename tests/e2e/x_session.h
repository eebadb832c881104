// Driving a real program in a virtual X display: the server, the program's
// process, its window, screenshots and keys. Every wait is bounded and every
// process started here is ended by its id.
#ifndef TESTS_X_SESSION_H
#define TESTS_X_SESSION_H

#include "rgb_image.h"

#include <sys/types.h>

#include <string>
#include <vector>

// Xlib's own types, declared here so that users need not include Xlib.h,
// whose macros (None, Bool, Status...) clash with other headers.
typedef struct _XDisplay Display;
typedef unsigned long Window;

// A private Xvfb server; its display number is chosen by the server.
struct XvfbServer {
    pid_t pid = -1;
    std::string display;  // ":N"
};

void sleep_ms(int ms);

// Starts Xvfb with a 24-bit screen of the given size; false on failure.
bool start_xvfb(XvfbServer* server, int width, int height);
void stop_xvfb(XvfbServer* server);

// Starts argv[0] (searched for in PATH when it has no slash) with DISPLAY
// set to display (unset when display is empty), LD_PRELOAD set to preload when
// that is not empty, and its standard output and error going to output_path.
// Returns its pid or -1.
pid_t start_program(const std::vector<std::string>& argv, const std::string& display,
                    const std::string& output_path, const std::string& preload = "");

// Waits up to timeout_ms for pid to end; true and its wait status if it did.
bool wait_for_exit(pid_t pid, int timeout_ms, int* status);

// Ends pid with SIGKILL if it is still running and reaps it.
void kill_program(pid_t pid);

// The processor time, user and system, of all of pid's threads so far, in
// seconds; negative if it cannot be read.
double cpu_seconds(pid_t pid);

// The share of a processor core that pid takes over the next ms
// milliseconds, from its own processor time.
double cpu_share_over(pid_t pid, int ms);

// Waits up to timeout_ms for pid to stop itself; true if it did.
bool wait_for_stop(pid_t pid, int timeout_ms);
// Resumes every thread of a stopped pid.
void resume_program(pid_t pid);

// Opens display, retrying for up to timeout_ms; null on failure.
Display* open_display(const std::string& display, int timeout_ms);

void close_display(Display* display);

// The first window whose name is title, searched for up to timeout_ms;
// 0 if none appears.
Window find_window(Display* display, const std::string& title, int timeout_ms);

// Whether any window stands on the display's root window yet.
bool has_any_window(Display* display);

// Asks the window to close, as a window manager does when its close button
// is clicked: a WM_PROTOCOLS client message carrying WM_DELETE_WINDOW.
void request_close(Display* display, Window window);

// Gives the window the keyboard focus and puts the pointer over it.
void focus_window(Display* display, Window window);

// The window's contents; an empty image if it cannot be read.
RgbImage capture_window(Display* display, Window window);

// Screenshots window until one equals expected, for up to timeout_ms.
// Returns the last screenshot taken.
RgbImage wait_for_picture(Display* display, Window window, const RgbImage& expected,
                          int timeout_ms);

// Key presses through the XTEST extension, by key symbol (XK_space...).
bool has_xtest(Display* display);
void press_key(Display* display, unsigned long keysym);
void release_key(Display* display, unsigned long keysym);
// Down, held for hold_ms, then up.
void tap_key(Display* display, unsigned long keysym, int hold_ms);

#endif
