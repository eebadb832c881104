/*
 * Turns 32-bit Allegro bitmaps into an RgbImage pixel by pixel, and gives render_gradient's
 * picture of a source list. The list is filled, drawn into a memory bitmap cleared to the
 * background, and read back, and then the bitmap and the list are freed.
 */
#include "engine_picture.h"

#include "gradient.h"

#include <allegro.h>

RgbImage image_of_bitmap(BITMAP* bitmap) {
    RgbImage image = make_image(bitmap->w, bitmap->h);
    for (int y = 0; y < bitmap->h; ++y) {
        for (int x = 0; x < bitmap->w; ++x) {
            const int pixel = getpixel(bitmap, x, y);
            image.set(x, y, {getr32(pixel), getg32(pixel), getb32(pixel)});
        }
    }
    return image;
}

RgbImage engine_picture(const std::vector<SourceArgs>& sources, int width, int height, Rgb background) {
    GradientSourceList list;
    source_list_init(&list);
    add_sources(&list, sources);
    BITMAP* bitmap = create_bitmap_ex(32, width, height);
    clear_to_color(bitmap, makecol(background.red, background.green, background.blue));
    render_gradient(bitmap, &list);
    RgbImage image = image_of_bitmap(bitmap);
    destroy_bitmap(bitmap);
    // The list is cleared only after the image is read, once nothing draws from it.
    source_list_clear(&list);
    return image;
}
