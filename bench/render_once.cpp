// render_once: renders one scene once at its size, for instruction counts
// under callgrind (see count_instructions): with render_gradient into a
// memory bitmap, with gradient_render_pixels into a buffer ("pixels"), or
// with the straightforward reading of the law.
// Usage: render_once [first|second|heavy|big|pow] [pixels|straightforward|count|path];
// count prints the number of sources and the picture's pixels instead, path
// the vector path in use.
#include "bench_scenes.h"
#include "straightforward.h"

#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::string scene = argc > 1 ? argv[1] : "second";
    const bool straightforward = argc > 2 && std::strcmp(argv[2], "straightforward") == 0;
    if (install_allegro(SYSTEM_NONE, &errno, std::atexit) != 0) {
        std::fprintf(stderr, "could not start the library\n");
        return 1;
    }
    set_color_depth(32);
    BITMAP* bitmap = create_bitmap_ex(32, scene_width(scene), scene_height(scene));
    GradientSourceList list;
    if (!build_named_scene(scene, &list)) {
        std::fprintf(stderr, "no scene named %s\n", scene.c_str());
        return 2;
    }
    if (argc > 2 && std::strcmp(argv[2], "path") == 0) {
        std::vector<uint32_t> pixels(1);
        gradient_render_pixels(&list, pixels.data(), 1, 1, 4);
        std::printf("%s\n", gradient_simd_path());
    } else if (argc > 2 && std::strcmp(argv[2], "count") == 0) {
        std::printf("%d %d\n", list.count, scene_width(scene) * scene_height(scene));
    } else if (argc > 2 && std::strcmp(argv[2], "pixels") == 0) {
        std::vector<uint32_t> pixels(static_cast<size_t>(bitmap->w) * bitmap->h);
        gradient_render_pixels(&list, pixels.data(), bitmap->w, bitmap->h, 4 * bitmap->w);
    } else if (straightforward) {
        straightforward_render(bitmap, &list);
    } else {
        render_gradient(bitmap, &list);
    }
    source_list_clear(&list);
    destroy_bitmap(bitmap);
    return 0;
}
