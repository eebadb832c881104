// The renderer into Allegro bitmaps: the pixel renderer's channels, packed
// with makecol and written with putpixel one pixel at a time, with a look at
// Escape after each.
#include "gradient.h"
#include "pixel_rows.h"

#include <cstdint>

#include <allegro.h>

namespace {

// Pixels are computed a span of a row at a time, on the stack: short enough
// that a row cut by Escape costs little beyond its written pixels, long
// enough that the pixel renderer's work per span is small beside its pixels.
constexpr int span_pixels = 256;

int red_of(uint32_t pixel) { return static_cast<int>((pixel >> 16) & 0xFFu); }
int green_of(uint32_t pixel) { return static_cast<int>((pixel >> 8) & 0xFFu); }
int blue_of(uint32_t pixel) { return static_cast<int>(pixel & 0xFFu); }

}  // namespace

void render_gradient(BITMAP* bitmap, const GradientSourceList* list) {
    if (list == nullptr || bitmap == nullptr) {
        return;
    }
    const int width = bitmap->w;
    const int height = bitmap->h;

    uint32_t span[span_pixels];
    for (int y = 0; y < height; ++y) {
        bool escaped = false;
        for (int left = 0; left < width && !escaped; left += span_pixels) {
            const int count = width - left < span_pixels ? width - left : span_pixels;
            gradient::render_row(list, left, y, count, span);
            for (int i = 0; i < count; ++i) {
                const uint32_t pixel = span[i];
                putpixel(bitmap, left + i, y, makecol(red_of(pixel), green_of(pixel), blue_of(pixel)));
                // Escape ends the row at once: nothing more of it is written.
                if (key[KEY_ESC] != 0) {
                    escaped = true;
                    break;
                }
            }
        }
    }
}
