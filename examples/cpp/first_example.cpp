// first_example: a C++ program of its own that renders the demo's first
// example with the installed gradient engine and saves it as a BMP file.
// Usage: first_example [OUTPUT.bmp]
#include <allegro.h>
#include <gradient/gradient.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : "first_example.bmp";

    // Start-up. Memory bitmaps need no display: the library starts without a
    // system driver. makecol, which the renderer packs with, works at the
    // current depth, so it must be the bitmap's.
    if (install_allegro(SYSTEM_NONE, &errno, std::atexit) != 0) {
        std::fprintf(stderr, "could not start Allegro: %s\n", allegro_error);
        return 1;
    }
    set_color_depth(32);
    BITMAP* picture = create_bitmap_ex(32, 640, 480);
    if (picture == nullptr) {
        std::fprintf(stderr, "could not make a 640 x 480 bitmap\n");
        return 1;
    }

    // The scene: yellow, green and blue points from two corners and the
    // centre over white at level 40 (a constant source's x is its level).
    GradientSourceList list;
    source_list_init(&list);
    source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.0f, 0, 0, 255, 255, 0, 500);
    source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.0f, 639, 479, 0, 255, 0, 500);
    source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.0f, 320, 240, 0, 0, 255, 500);
    source_list_add(&list, SOURCE_CONSTANT, BLEND_ADD, 1.0f, 1.0f, 40, 0, 255, 255, 255, 0);

    // The picture, then the list's records are released.
    render_gradient(picture, &list);
    source_list_clear(&list);

    const int saved = save_bitmap(path, picture, nullptr);
    destroy_bitmap(picture);
    if (saved != 0) {
        std::fprintf(stderr, "could not save %s\n", path);
        return 1;
    }
    return 0;
}
END_OF_MAIN()
