// The end of the program when its display goes away, as when the desktop
// session ends.
#ifndef APP_LOST_DISPLAY_H
#define APP_LOST_DISPLAY_H

// From here on, a lost connection to the X display ends the process at once
// with status 1, after a line on standard error. The library's exit-time
// shutdown is skipped: over a dead connection it can deadlock with the
// library's own input thread. Call it before the library connects. Does
// nothing where windows do not live on such a connection (Windows).
void end_on_lost_display();

#endif
