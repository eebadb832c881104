// The waiting picture, the blit of a finished scene and the prompt lines.
// Colours are asked for at each use, at the depth set at start-up.
#include "screens.h"

#include <allegro.h>

void draw_wait_screen() {
    const int black = makecol(0, 0, 0);
    const int white = makecol(255, 255, 255);
    clear_to_color(screen, white);
    line(screen, 0, 0, SCREEN_W - 1, SCREEN_H - 1, black);
    line(screen, 0, SCREEN_H - 1, SCREEN_W - 1, 0, black);
    // The text's white box hides the diagonals just below their crossing.
    // "caculating" is spelt as the original program spelt it, on purpose:
    // the golden image of this screen holds those letters.
    textout_centre_ex(screen, font, "caculating on backbuffer (stand by...)", SCREEN_W / 2,
                      SCREEN_H / 2, black, white);
}

// The picture is computed off screen and reaches the screen in one piece; the
// list is emptied only after the blit.
void present_scene(BITMAP* backbuffer, GradientSourceList* list) {
    render_gradient(backbuffer, list);
    blit(backbuffer, screen, 0, 0, 0, 0, backbuffer->w, backbuffer->h);
    source_list_clear(list);
}

// The two 8-pixel lines leave 2 rows between them; a background of -1 keeps
// the gradient around the letters.
void draw_prompts(int show_next, int show_quit) {
    if (show_next) {
        textout_centre_ex(screen, font, "hit spacebar for next example", SCREEN_W / 2,
                          SCREEN_H / 2 - 5, makecol(0, 0, 0), -1);
    }
    if (show_quit) {
        textout_centre_ex(screen, font, "hit escape to quit", SCREEN_W / 2, SCREEN_H / 2 + 5,
                          makecol(0, 0, 0), -1);
    }
}
