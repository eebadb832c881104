/*
 * Helpers that turn the core renderer's 32-bit pixels into RgbImage pictures for tests to compare.
 * region_pixels and core_picture each build a temporary source list from SourceArgs through
 * ScopedList, fill a tightly packed pixel buffer and render into it. image_of_pixels then reads
 * the red, green and blue bytes of each pixel into the image.
 */
#include "core_picture.h"

// Red comes from bits 16-23, green from bits 8-15 and blue from bits 0-7; the top byte is ignored.
Rgb rgb_of_pixel(uint32_t pixel) {
    return {static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
            static_cast<int>(pixel & 0xFF)};
}

std::vector<uint32_t> region_pixels(const std::vector<SourceArgs>& sources, int width, int height, int32_t left,
                                    int32_t top) {
    const ScopedList list(sources);
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, canary_pixel);
    // A refused render returns an empty vector, not the canary-filled buffer.
    if (gradient_render_region(&list.list, pixels.data(), width, height, 4 * width, left, top) != 0) {
        return {};
    }
    return pixels;
}

// row_pixels is the row stride in pixels and may exceed width.
RgbImage image_of_pixels(const std::vector<uint32_t>& pixels, int width, int height, int row_pixels) {
    RgbImage image = make_image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.set(x, y, rgb_of_pixel(pixels[static_cast<size_t>(y) * row_pixels + x]));
        }
    }
    return image;
}

RgbImage core_picture(const std::vector<SourceArgs>& sources, int width, int height, Rgb background) {
    // Any size below 1 gives an empty picture before a list is built.
    if (width < 1 || height < 1) {
        return make_image(0, 0);
    }
    const ScopedList scene(sources);
    // The background packed with its top byte set to 0xFF.
    const uint32_t fill = 0xFF000000u | static_cast<uint32_t>(background.red) << 16 |
                          static_cast<uint32_t>(background.green) << 8 | static_cast<uint32_t>(background.blue);
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, fill);
    gradient_render_pixels(&scene.list, pixels.data(), width, height, 4 * width);
    return image_of_pixels(pixels, width, height, width);
}
