// Waiting for keys. Both waits are busy loops over Allegro's key array; they
// poll the keyboard only when its driver asks for polling.
#ifndef APP_KEY_FLOW_H
#define APP_KEY_FLOW_H

enum KeyLoopExit {
    KEY_LOOP_ESCAPE,
    KEY_LOOP_SPACE,
};

// Waits until Escape or space is down. Escape is tested first, so it wins when
// both are down.
KeyLoopExit run_key_loop();

// Returns once the key with this scancode has been seen down and then up; if
// it is already down, only its release is awaited.
void wait_key_tap(int scancode);

#endif
