// The renderers of a test program without Allegro: the pixel renderer.
#include "core_picture.h"

const std::vector<PictureRenderer>& picture_renderers() {
    static const std::vector<PictureRenderer> renderers{{"gradient_render_pixels", core_picture}};
    return renderers;
}
