/*
 * Stores pictures as packed 8-bit RGB rows and moves them to and from PNG files through libpng's
 * simplified API, which converts any stored format to RGB on reading.
 */
#include "rgb_image.h"

#include <png.h>


Rgb RgbImage::at(int x, int y) const {
    // Neither at nor set checks bounds, so x and y must lie inside the image.
    const size_t i = (static_cast<size_t>(y) * width + x) * 3;
    return {bytes[i], bytes[i + 1], bytes[i + 2]};
}

void RgbImage::set(int x, int y, Rgb colour) {
    const size_t i = (static_cast<size_t>(y) * width + x) * 3;
    // Each channel is stored as its low 8 bits, so 300 becomes 44 and -1 becomes 255.
    bytes[i] = static_cast<uint8_t>(colour.red);
    bytes[i + 1] = static_cast<uint8_t>(colour.green);
    bytes[i + 2] = static_cast<uint8_t>(colour.blue);
}

RgbImage make_image(int width, int height) {
    RgbImage image;
    image.width = width;
    image.height = height;
    image.bytes.assign(static_cast<size_t>(width) * height * 3, 0);
    return image;
}

bool read_png(const std::string& path, RgbImage* image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        return false;
    }
    png.format = PNG_FORMAT_RGB;
    RgbImage result = make_image(static_cast<int>(png.width), static_cast<int>(png.height));
    // A row stride of 0 tells libpng that the rows are packed, width * 3 bytes apart; image is
    // replaced only once the whole read succeeds.
    if (!png_image_finish_read(&png, nullptr, result.bytes.data(), 0, nullptr)) {
        png_image_free(&png);
        return false;
    }
    *image = std::move(result);
    return true;
}

bool write_png(const std::string& path, const RgbImage& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    const int ok = png_image_write_to_file(&png, path.c_str(), 0, image.bytes.data(), 0, nullptr);
    png_image_free(&png);
    return ok != 0;
}
