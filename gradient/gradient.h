// gradient.h: the gradient engine for Allegro 4 programs: everything of
// core.h, the engine without a graphics library (its banner says what that
// holds), and the renderer that writes a list into the pixels of an Allegro
// bitmap. Valid C (C99) and C++ alike; include it as <gradient/gradient.h>
// after <allegro.h> once the engine is installed.
//
// The rules of core.h hold here too: the caller owns the list header and the
// bitmap, the list owns its records, and render_gradient owns nothing, keeps
// nothing between calls and returns nothing.
#ifndef GRADIENT_GRADIENT_H
#define GRADIENT_GRADIENT_H

#include "core.h"

// Allegro's bitmap; include <allegro.h> to make or read one.
struct BITMAP;

#ifdef __cplusplus
extern "C" {
#endif

// Writes every pixel of bitmap from list, which is only read, with the
// channels that gradient_render_pixels gives. Each pixel is packed with
// makecol, so the bitmap must have the current colour depth, and written
// with putpixel, so sub-bitmaps and clipping behave as for any drawing.
// After every pixel key[KEY_ESC] is read: while Escape is down the rest of
// the row is skipped and keeps its old pixels. Does nothing when bitmap or
// list is null, or when the memory for the picture's plan (see core.h)
// cannot be had.
void render_gradient(struct BITMAP* bitmap, const GradientSourceList* list);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif
