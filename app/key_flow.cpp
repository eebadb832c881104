// The key loop and the wait for a key tap: busy loops over the key array that
// poll the keyboard only when its driver asks for it.
#include "key_flow.h"

#include <allegro.h>

// The driver is asked on every pass whether it needs polling.
KeyLoopExit run_key_loop() {
    for (;;) {
        if (keyboard_needs_poll()) {
            poll_keyboard();
        }
        if (key[KEY_ESC]) {
            return KEY_LOOP_ESCAPE;
        }
        if (key[KEY_SPACE]) {
            return KEY_LOOP_SPACE;
        }
    }
}

// The driver is asked once, on entry; the key is tested before each poll.
void wait_key_tap(int scancode) {
    const bool needs_poll = keyboard_needs_poll() != 0;
    while (!key[scancode]) {
        if (needs_poll) {
            poll_keyboard();
        }
    }
    while (key[scancode]) {
        if (needs_poll) {
            poll_keyboard();
        }
    }
}
