// The whole demo run: start-up, the example sequence and the teardown.
#ifndef APP_DEMO_H
#define APP_DEMO_H

// Returns the exit status: 0 after a normal end; -1 when the library does not
// start, -2 when the keyboard fails, -3 when no graphics mode is granted, -4
// when the back buffer cannot be made.
int run_demo();

#endif
