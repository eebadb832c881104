// render_once: renders one example scene once into a 640 x 480 memory
// bitmap, for instruction counts under callgrind (see count_instructions).
#include "scenes.h"

#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    const bool second = argc > 1 && std::strcmp(argv[1], "second") == 0;
    if (install_allegro(SYSTEM_NONE, &errno, std::atexit) != 0) {
        std::fprintf(stderr, "could not start the library\n");
        return 1;
    }
    set_color_depth(32);
    BITMAP* bitmap = create_bitmap_ex(32, 640, 480);
    GradientSourceList list;
    if (second) {
        build_second_scene(&list);
    } else {
        build_base_scene(&list);
    }
    render_gradient(bitmap, &list);
    source_list_clear(&list);
    destroy_bitmap(bitmap);
    return 0;
}
