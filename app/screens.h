// What the demo puts on the screen: the waiting picture, a finished scene and
// the prompts over it.
#ifndef APP_SCREENS_H
#define APP_SCREENS_H

#include "gradient.h"

struct BITMAP;

// A white screen crossed by its two diagonals, with the waiting text centred.
void draw_wait_screen();

// Renders list into backbuffer, blits the whole buffer to the screen at (0, 0)
// and then empties list: the list is spent by showing it, so each scene is
// built anew before it is shown.
void present_scene(BITMAP* backbuffer, GradientSourceList* list);

// The flags of draw_prompts, by what they do to a line.
enum PromptLine {
    PROMPT_HIDDEN = 0,
    PROMPT_SHOWN = 1,
};

// Non-zero show_next draws the line about the space bar, non-zero show_quit
// the line about Escape; the picture shows around the letters.
void draw_prompts(int show_next, int show_quit);

#endif
