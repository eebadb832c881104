// The renderers of a test program with Allegro: the pixel renderer and
// render_gradient, which must give the same pixels.
#include "core_picture.h"
#include "engine_picture.h"

const std::vector<PictureRenderer>& picture_renderers() {
    static const std::vector<PictureRenderer> renderers{{"gradient_render_pixels", core_picture},
                                                        {"render_gradient", engine_picture}};
    return renderers;
}
