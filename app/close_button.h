// The window's close button, which ends the run as an Escape tap does.
#ifndef APP_CLOSE_BUTTON_H
#define APP_CLOSE_BUTTON_H

// Forgets any earlier request and registers the handler, once the window
// exists. The handler runs on one of the library's threads and only sets a
// flag.
void watch_close_button();

// Whether the close button has been pressed since watch_close_button.
bool close_requested();

#endif
