// Pictures through Allegro: the pixels of a bitmap, and render_gradient's
// picture of a list of sources.
#ifndef TESTS_ENGINE_PICTURE_H
#define TESTS_ENGINE_PICTURE_H

#include "reference_law.h"
#include "rgb_image.h"

#include <vector>

struct BITMAP;

// The pixels of a 32-bit bitmap.
RgbImage image_of_bitmap(BITMAP* bitmap);

// Adds sources (oldest first) to a new list and renders it into a 32-bit
// memory bitmap of the given size, filled with background beforehand so that
// a pixel the renderer leaves unwritten shows. The library must be started at
// colour depth 32.
RgbImage engine_picture(const std::vector<SourceArgs>& sources, int width, int height,
                        Rgb background = {0, 0, 0});

#endif
