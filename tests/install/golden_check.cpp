// golden_check: compares a picture file with a golden image pixel for pixel;
// on a mismatch it writes the actual and a diff picture into the test output
// folder and names them. It reads binary PPM (P6, 8 bits) itself, and with
// Allegro any picture Allegro can load (BMP, PCX, TGA).
// Usage: golden_check GOLDEN_NAME PICTURE_FILE; exit status 0 when they match.
#include "golden.h"

#ifdef GRADIENT_WITH_ALLEGRO
#include "engine_picture.h"

#include <allegro.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

bool ends_with(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// "P6", width, height and 255, each followed by one space character, then
// the pixels.
bool read_ppm(const std::string& path, RgbImage* image) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int width = 0;
    int height = 0;
    int largest = 0;
    if (!(in >> magic >> width >> height >> largest) || magic != "P6" || largest != 255 || width < 1 ||
        height < 1 || width > 65536 || height > 65536) {
        return false;
    }
    in.get();
    *image = make_image(width, height);
    return static_cast<bool>(in.read(reinterpret_cast<char*>(image->bytes.data()),
                                     static_cast<std::streamsize>(image->bytes.size())));
}

bool read_picture(const std::string& path, RgbImage* image) {
    if (ends_with(path, ".ppm")) {
        return read_ppm(path, image);
    }
#ifdef GRADIENT_WITH_ALLEGRO
    if (install_allegro(SYSTEM_NONE, &errno, std::atexit) != 0) {
        std::fprintf(stderr, "could not start Allegro: %s\n", allegro_error);
        return false;
    }
    // Loaded pictures are converted to the current depth, the one that
    // image_of_bitmap reads.
    set_color_depth(32);
    BITMAP* picture = load_bitmap(path.c_str(), nullptr);
    if (picture == nullptr) {
        return false;
    }
    *image = image_of_bitmap(picture);
    destroy_bitmap(picture);
    return true;
#else
    return false;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: golden_check GOLDEN_NAME PICTURE_FILE\n");
        return 2;
    }
    RgbImage actual;
    if (!read_picture(argv[2], &actual)) {
        std::fprintf(stderr, "could not load %s\n", argv[2]);
        return 1;
    }
    const ::testing::AssertionResult result = matches_golden(actual, argv[1], GoldenUse::compare_only);
    std::printf("%s: %s\n", argv[2], result ? "same as the golden image" : result.message());
    return result ? 0 : 1;
}
