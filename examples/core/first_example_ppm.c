/* first_example_ppm: a C program of its own that renders the demo's first
 * example with the installed engine's core alone, no graphics library, and
 * saves it as a binary PPM file.
 *
 * Built through pkg-config:
 *   cc first_example_ppm.c $(pkg-config --cflags --libs gradient-core) -o first_example_ppm
 * Usage: first_example_ppm [OUTPUT.ppm]
 */
#include <gradient/core.h>

#include <stdio.h>
#include <stdlib.h>

enum { WIDTH = 640, HEIGHT = 480 };

int main(int argc, char **argv)
{
    const char *path = argc > 1 ? argv[1] : "first_example.ppm";
    GradientSourceList list;
    uint32_t *pixels;
    FILE *file;
    int x, y, failed;

    /* The scene, as the demo builds it. */
    source_list_init(&list);
    source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.0f, 0, 0, 255, 255, 0, 500);
    source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.0f, 639, 479, 0, 255, 0, 500);
    source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.0f, 320, 240, 0, 0, 255, 500);
    source_list_add(&list, SOURCE_CONSTANT, BLEND_ADD, 1.0f, 1.0f, 40, 0, 255, 255, 255, 0);

    /* The picture, into a buffer of our own: row after row, 4 bytes a
     * pixel. */
    pixels = malloc(sizeof(uint32_t) * WIDTH * HEIGHT);
    if (pixels == NULL || gradient_render_pixels(&list, pixels, WIDTH, HEIGHT, 4 * WIDTH) != 0) {
        fprintf(stderr, "could not render the picture\n");
        return 1;
    }
    source_list_clear(&list);

    /* Each ARGB8888 pixel's red, green and blue bytes, in PPM's order. */
    file = fopen(path, "wb");
    if (file == NULL) {
        perror(path);
        return 1;
    }
    fprintf(file, "P6\n%d %d\n255\n", WIDTH, HEIGHT);
    for (y = 0; y < HEIGHT; ++y) {
        for (x = 0; x < WIDTH; ++x) {
            const uint32_t pixel = pixels[y * WIDTH + x];
            putc((int)((pixel >> 16) & 0xFF), file);
            putc((int)((pixel >> 8) & 0xFF), file);
            putc((int)(pixel & 0xFF), file);
        }
    }
    failed = ferror(file) != 0;
    failed |= fclose(file) != 0;
    free(pixels);
    if (failed) {
        perror(path);
        return 1;
    }
    return 0;
}
