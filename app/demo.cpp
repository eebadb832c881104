// The demo run: two gradient examples computed off screen behind a waiting
// picture, the space bar leading from the first to the second, Escape ending.
#include "demo.h"

#include "close_button.h"
#include "gradient.h"
#include "key_flow.h"
#include "lost_display.h"
#include "scenes.h"
#include "screens.h"

#include <allegro.h>

namespace {

constexpr int requested_width = 640;
constexpr int requested_height = 480;
constexpr int colour_depth = 32;
const char* const window_title = "Mireltone Test2 (05/Aug/2005) -Quorrin-";

// Both examples: each shows the waiting picture while its scene is built and
// rendered, then the finished picture with its prompts; present_scene
// empties the list after its blit, so each scene is built into it anew. A
// press of the close button ends the sequence at the next wait for a key.
void run_example_sequence(BITMAP* backbuffer, GradientSourceList* list) {
    draw_wait_screen();
    build_base_scene(list);
    present_scene(backbuffer, list);
    draw_prompts(PROMPT_SHOWN, PROMPT_SHOWN);

    if (run_key_loop() == KEY_LOOP_SPACE) {
        wait_key_tap(KEY_SPACE);  // space is down: the second example starts on its release
        if (close_requested()) {
            return;
        }

        draw_wait_screen();
        build_second_scene(list);
        present_scene(backbuffer, list);
        draw_prompts(PROMPT_HIDDEN, PROMPT_SHOWN);

        // Space here does nothing visible: after its release a whole Escape
        // tap is awaited below.
        if (run_key_loop() == KEY_LOOP_SPACE) {
            wait_key_tap(KEY_SPACE);
        }
    }
    // After a press of the close button this returns at once.
    wait_key_tap(KEY_ESC);
}

}  // namespace

int run_demo() {
    BITMAP* backbuffer = nullptr;
    // Empty until each scene is built into it.
    GradientSourceList list{};

    // Start-up. A failure returns at once; the exit-time shutdown that
    // allegro_init registers releases what the library holds.
    end_on_lost_display();
    if (allegro_init() != 0) {
        allegro_message("Could not initialize Allegro.");
        return -1;
    }
    if (install_keyboard() != 0) {
        allegro_message("Keyboard failed.");
        return -2;
    }
    set_color_depth(colour_depth);
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, requested_width, requested_height, 0, 0) != 0 &&
        set_gfx_mode(GFX_AUTODETECT_FULLSCREEN, requested_width, requested_height, 0, 0) != 0) {
        allegro_message("Could not set gfx mode.");
        return -3;
    }
    backbuffer = create_bitmap_ex(colour_depth, SCREEN_W, SCREEN_H);
    if (backbuffer == nullptr) {
        return -4;
    }
    // A rendering cut short by Escape leaves pixels unwritten: black, not
    // whatever the memory held.
    clear_to_color(backbuffer, makecol(0, 0, 0));
    set_window_title(window_title);
    watch_close_button();

    run_example_sequence(backbuffer, &list);
    // The last picture is shown: the engine keeps nothing for later ones.
    gradient_release_kept_memory();

    // Teardown, in this order.
    destroy_bitmap(backbuffer);
    set_gfx_mode(GFX_TEXT, 80, 25, 0, 0);
    remove_keyboard();
    allegro_exit();
    return 0;
}
