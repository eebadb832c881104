// Waiting for keys. Both waits look at Allegro's key array again and again,
// giving the processor up for about a millisecond between two looks; they
// poll the keyboard only when its driver asks for polling. A press of the
// window's close button ends either wait.
#ifndef APP_KEY_FLOW_H
#define APP_KEY_FLOW_H

enum KeyLoopExit {
    KEY_LOOP_ESCAPE,
    KEY_LOOP_SPACE,
    KEY_LOOP_CLOSE,  // the close button: the run ends as after an Escape tap
};

// Waits until Escape or space is down, or the close button is pressed. Escape
// is tested before space, so it wins when both are down.
KeyLoopExit run_key_loop();

// Returns once the key with this scancode has been seen down and then up; if
// it is already down, only its release is awaited. Returns at once when the
// close button is pressed.
void wait_key_tap(int scancode);

#endif
