// Giving the processor up between two looks at the keyboard, so that a
// standing picture costs next to nothing.
#ifndef APP_IDLE_H
#define APP_IDLE_H

// Sleeps for about a millisecond (one scheduler tick, where that is longer).
// The standard library's sleep, not the library's rest(), which spins while
// the library's timer is not installed. C linkage: a plain name that the
// flow tests can stand in for.
extern "C" void idle_briefly();

#endif
