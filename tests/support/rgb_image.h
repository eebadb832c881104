// An RGB picture in memory, read from and written to PNG files.
#ifndef TESTS_RGB_IMAGE_H
#define TESTS_RGB_IMAGE_H

#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
    int red;
    int green;
    int blue;
    bool operator==(const Rgb& other) const {
        return red == other.red && green == other.green && blue == other.blue;
    }
};

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bytes;  // red, green, blue per pixel, rows top to bottom

    Rgb at(int x, int y) const;
    void set(int x, int y, Rgb colour);
};

RgbImage make_image(int width, int height);

// False when the file cannot be read or is not a PNG; any PNG colour type is
// turned into 8-bit RGB.
bool read_png(const std::string& path, RgbImage* image);
bool write_png(const std::string& path, const RgbImage& image);

#endif
