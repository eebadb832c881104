// The key loop and the wait for a key tap: loops over the key array that
// poll the keyboard only when its driver asks for it and sleep between passes.
#include "key_flow.h"

#include "close_button.h"
#include "idle.h"

#include <allegro.h>

// The driver is asked on every pass whether it needs polling.
KeyLoopExit run_key_loop() {
    for (;;) {
        if (keyboard_needs_poll()) {
            poll_keyboard();
        }
        if (close_requested()) {
            return KEY_LOOP_CLOSE;
        }
        if (key[KEY_ESC]) {
            return KEY_LOOP_ESCAPE;
        }
        if (key[KEY_SPACE]) {
            return KEY_LOOP_SPACE;
        }
        idle_briefly();
    }
}

namespace {

// Waits while the key's state is down (or, for down false, up), looking
// before each pause and poll; the close button ends the wait.
void wait_while_key(int scancode, bool down, bool needs_poll) {
    while ((key[scancode] != 0) == down && !close_requested()) {
        idle_briefly();
        if (needs_poll) {
            poll_keyboard();
        }
    }
}

}  // namespace

// The driver is asked once, on entry.
void wait_key_tap(int scancode) {
    const bool needs_poll = keyboard_needs_poll() != 0;
    wait_while_key(scancode, false, needs_poll);
    wait_while_key(scancode, true, needs_poll);
}
