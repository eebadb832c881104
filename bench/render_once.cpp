// render_once: renders one scene once into a 640 x 480 memory bitmap, for
// instruction counts under callgrind (see count_instructions).
// Usage: render_once [first|second|heavy] [straightforward|count]; count
// prints the number of sources of the scene instead of rendering.
#include "bench_scenes.h"
#include "straightforward.h"

#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    const std::string scene = argc > 1 ? argv[1] : "second";
    const bool straightforward = argc > 2 && std::strcmp(argv[2], "straightforward") == 0;
    if (install_allegro(SYSTEM_NONE, &errno, std::atexit) != 0) {
        std::fprintf(stderr, "could not start the library\n");
        return 1;
    }
    set_color_depth(32);
    BITMAP* bitmap = create_bitmap_ex(32, 640, 480);
    GradientSourceList list;
    if (!build_named_scene(scene, &list)) {
        std::fprintf(stderr, "no scene named %s\n", scene.c_str());
        return 2;
    }
    if (argc > 2 && std::strcmp(argv[2], "count") == 0) {
        std::printf("%d\n", list.count);
    } else if (straightforward) {
        straightforward_render(bitmap, &list);
    } else {
        render_gradient(bitmap, &list);
    }
    source_list_clear(&list);
    destroy_bitmap(bitmap);
    return 0;
}
