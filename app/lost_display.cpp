// Ending at once when the X display goes away: an I/O-error handler of the
// program's own in place of Xlib's, which calls exit and can deadlock there.
#include "lost_display.h"

#include <allegro.h>

#ifdef ALLEGRO_WITH_XWINDOWS

#include <X11/Xlib.h>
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

void end_on_lost_display() { XSetIOErrorHandler(on_lost_display); }

#else

void end_on_lost_display() {}

#endif
