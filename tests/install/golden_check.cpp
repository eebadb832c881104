// golden_check: compares a picture file that Allegro can load (BMP, PCX,
// TGA) with a golden image pixel for pixel; on a mismatch it writes the actual
// and a diff picture into the test output folder and names them.
// Usage: golden_check GOLDEN_NAME PICTURE_FILE; exit status 0 when they match.
#include "golden.h"

#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: golden_check GOLDEN_NAME PICTURE_FILE\n");
        return 2;
    }
    if (install_allegro(SYSTEM_NONE, &errno, std::atexit) != 0) {
        std::fprintf(stderr, "could not start Allegro: %s\n", allegro_error);
        return 2;
    }
    // Loaded pictures are converted to the current depth, the one that
    // image_of_bitmap reads.
    set_color_depth(32);
    BITMAP* picture = load_bitmap(argv[2], nullptr);
    if (picture == nullptr) {
        std::fprintf(stderr, "could not load %s\n", argv[2]);
        return 1;
    }
    const RgbImage actual = image_of_bitmap(picture);
    destroy_bitmap(picture);
    const ::testing::AssertionResult result = matches_golden(actual, argv[1], GoldenUse::compare_only);
    std::printf("%s: %s\n", argv[2], result ? "same as the golden image" : result.message());
    return result ? 0 : 1;
}
