#include "engine_picture.h"

#include <allegro.h>

RgbImage engine_picture(const std::vector<SourceArgs>& sources, int width, int height, Rgb background) {
    GradientSourceList list;
    source_list_init(&list);
    add_sources(&list, sources);
    BITMAP* bitmap = create_bitmap_ex(32, width, height);
    clear_to_color(bitmap, makecol(background.red, background.green, background.blue));
    render_gradient(bitmap, &list);
    RgbImage image = image_of_bitmap(bitmap);
    destroy_bitmap(bitmap);
    source_list_clear(&list);
    return image;
}
