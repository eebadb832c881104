// Ending at once when the X display goes away: an I/O-error handler of the
// program's own in place of Xlib's, which calls exit and can deadlock there.
#include "lost_display.h"

#include <allegro.h>

#ifdef ALLEGRO_WITH_XWINDOWS

#include <X11/Xlib.h>
#include <csignal>
#include <unistd.h>

namespace {

constexpr char lost_message[] = "gradient_demo: the connection to the X display was lost\n";

// Xlib calls this on whichever thread meets the dead connection, perhaps
// while the library holds its own lock; the process must not return into
// Xlib, nor run exit handlers. Only async-signal-safe calls here.
int on_lost_display(Display*) {
    const ssize_t written = write(STDERR_FILENO, lost_message, sizeof lost_message - 1);
    (void)written;
    _exit(1);
}

}  // namespace

// Xlib learns that the connection is gone from a failed read or write. A
// write to a socket whose far end has closed raises SIGPIPE, whose default
// action would kill the program before Xlib could call the handler (seen
// once in about 300 losses): with the signal ignored, the write fails with EPIPE and the handler runs. The program
// writes to no pipe of its own.
void end_on_lost_display() {
    std::signal(SIGPIPE, SIG_IGN);
    XSetIOErrorHandler(on_lost_display);
}

#else

void end_on_lost_display() {}

#endif
