// The renderer into Allegro bitmaps: the pixel renderer's channels, packed
// with makecol and written with putpixel one pixel at a time, with a look at
// Escape after each.
#include "gradient.h"
#include "vector_paths.h"

#include <cstdint>

#include <allegro.h>

namespace {

// The picture is planned once; its pixels are computed into a buffer on the
// stack a band of whole rows at a time, or a span of a row at a time where a
// row is longer than the buffer. 16 KiB stay in the first-level cache while
// they are packed and written.
constexpr int buffer_pixels = 4096;

// Packs and writes count pixels of row y from column left on; false when
// Escape is down after one of them, which ends the row there.
bool write_span(BITMAP* bitmap, int left, int y, const uint32_t* pixels, int count) {
    for (int i = 0; i < count; ++i) {
        const uint32_t pixel = pixels[i];
        putpixel(bitmap, left + i, y,
                 makecol(static_cast<int>((pixel >> 16) & 0xFFu), static_cast<int>((pixel >> 8) & 0xFFu),
                         static_cast<int>(pixel & 0xFFu)));
        if (key[KEY_ESC] != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

void render_gradient(BITMAP* bitmap, const GradientSourceList* list) {
    if (list == nullptr || bitmap == nullptr) {
        return;
    }
    const int width = bitmap->w;
    const int height = bitmap->h;
    const int span = width < buffer_pixels ? width : buffer_pixels;
    if (span < 1) {
        return;
    }
    // Several spans to a row only when one row fills the buffer: the band is
    // then that one row, and Escape in a span skips the spans after it.
    const int band_rows = buffer_pixels / span;
    gradient::PicturePlan plan;
    if (!gradient::plan_picture(list, 0, width, 0, height, &plan)) {
        return;
    }

    uint32_t buffer[buffer_pixels];
    for (int top = 0; top < height; top += band_rows) {
        const int rows = height - top < band_rows ? height - top : band_rows;
        bool row_goes_on = true;
        for (int left = 0; left < width && row_goes_on; left += span) {
            const int count = width - left < span ? width - left : span;
            gradient::render_span(plan, top, rows, left, count,
                                  gradient::Output{gradient::OUTPUT_PIXELS, reinterpret_cast<unsigned char*>(buffer),
                                                   4 * count});
            for (int j = 0; j < rows; ++j) {
                row_goes_on = write_span(bitmap, left, top + j, buffer + j * count, count);
            }
        }
    }
    gradient::release_plan(&plan);
}
