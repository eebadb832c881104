/*
 * Turns one fuzz input into a picture size and a list of sources, computes the oracle's picture
 * once, and holds the engine to it through up to three checks in turn: the pixel renderer, then
 * the channel sums, then render_gradient when built with Allegro. The first failing check ends the
 * chain. The same list and expected picture go to each check. The list is cleared on every path
 * past its building, and a list left non-empty is reported ahead of any earlier failure.
 */
#include "render_check.h"

#include "core_picture.h"
#include "reference_law.h"

#ifdef GRADIENT_WITH_ALLEGRO
#include "gradient.h"

#include <allegro.h>
#endif

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {

// Two size bytes, then sources of ten 4-byte fields each, at most 24 of them.
constexpr size_t size_bytes = 2;
constexpr size_t source_bytes = 40;
constexpr size_t max_sources = 24;

// Copies each field by memcpy in the host's byte order, so any bit pattern, NaN floats included,
// reaches the list unchanged and unaligned input is read without fault.
SourceArgs decode_source(const uint8_t* bytes) {
    SourceArgs s;
    std::memcpy(&s.kind, bytes + 0, 4);
    std::memcpy(&s.mode, bytes + 4, 4);
    std::memcpy(&s.scale, bytes + 8, 4);
    std::memcpy(&s.exponent, bytes + 12, 4);
    std::memcpy(&s.x, bytes + 16, 4);
    std::memcpy(&s.y, bytes + 20, 4);
    std::memcpy(&s.red, bytes + 24, 4);
    std::memcpy(&s.green, bytes + 28, 4);
    std::memcpy(&s.blue, bytes + 32, 4);
    std::memcpy(&s.radius, bytes + 36, 4);
    return s;
}

// Rendered with a stride of two pixels more than the row, into a buffer of a
// canary pattern: the picture must equal the oracle's and the gaps between
// rows keep the canary. A size of 0 must be refused with nothing written.
const char* check_pixel_renderer(const GradientSourceList* list, int width, int height, const RgbImage& expected) {
    constexpr uint32_t canary = 0x5A5A5A5Au;
    const int row_pixels = width + 2;
    // A height of 0 still gets one row, so a refused call has canary pixels to be checked; for
    // width 3 and height 0 that is 5 pixels.
    std::vector<uint32_t> pixels(static_cast<size_t>(row_pixels) * (height > 0 ? height : 1), canary);
    // The stride is in bytes: four per pixel, two gap pixels per row included.
    const int32_t result = gradient_render_pixels(list, pixels.data(), width, height, 4 * row_pixels);
    if (width < 1 || height < 1) {
        if (result != -1) {
            return "the pixel renderer took an empty picture";
        }
        for (uint32_t pixel : pixels) {
            if (pixel != canary) {
                return "the pixel renderer wrote into a refused buffer";
            }
        }
        return nullptr;
    }
    if (result != 0) {
        return "the pixel renderer refused a valid picture";
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < row_pixels; ++x) {
            const uint32_t pixel = pixels[static_cast<size_t>(y) * row_pixels + x];
            // Columns width and width + 1 are the gap, which must keep the canary.
            if (x >= width) {
                if (pixel != canary) {
                    return "the pixel renderer wrote between rows";
                }
            } else if ((pixel >> 24) != 0xFF || !(rgb_of_pixel(pixel) == expected.at(x, y))) {
                return "the pixel renderer's picture differs from the oracle";
            }
        }
    }
    return nullptr;
}

// Accumulated into zeroed sums, rows with a gap of two int32 between them:
// the oracle's sums before the clamp, the gaps untouched, and resolved the
// oracle's picture; taken away again: every sum 0.
const char* check_channel_sums(const GradientSourceList* list, const std::vector<SourceArgs>& sources, int width,
                               int height, const RgbImage& expected) {
    // Empty sizes were already held to refusal by the pixel check.
    if (width < 1 || height < 1) {
        return nullptr;
    }
    // Three int32 sums per pixel plus two gap units; for width 4 that is 14 units, a stride of 56
    // bytes.
    const int row_units = 3 * width + 2;
    const int32_t sums_stride = 4 * row_units;
    std::vector<int32_t> sums(static_cast<size_t>(row_units) * height, 0);
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    // The last argument 1 adds the list at origin (0, 0); the resolved pixels are packed without
    // gaps.
    if (gradient_accumulate_region(list, sums.data(), width, height, sums_stride, 0, 0, 1) != 0 ||
        gradient_resolve(sums.data(), width, height, sums_stride, pixels.data(), 4 * width) != 0) {
        return "the channel sums refused a valid picture";
    }
    const std::vector<int32_t> law = reference_sums(sources, width, height, 0, 0);
    for (int y = 0; y < height; ++y) {
        const int32_t* row = sums.data() + static_cast<size_t>(y) * row_units;
        // The oracle's sums are packed at three per pixel, so row y starts at 3 * y * width.
        if (!std::equal(row, row + 3 * width, law.begin() + 3 * static_cast<ptrdiff_t>(y) * width)) {
            return "the channel sums differ from the oracle's";
        }
        if (row[3 * width] != 0 || row[3 * width + 1] != 0) {
            return "the channel sums were written between rows";
        }
    }
    if (!(image_of_pixels(pixels, width, height, width).bytes == expected.bytes)) {
        return "the resolved channel sums differ from the oracle";
    }
    // Adding with -1 takes the same contributions away, so every unit, gaps included, must be back
    // to 0.
    gradient_accumulate_region(list, sums.data(), width, height, sums_stride, 0, 0, -1);
    for (int32_t sum : sums) {
        if (sum != 0) {
            return "taking the list away did not give back the sums";
        }
    }
    return nullptr;
}

#ifdef GRADIENT_WITH_ALLEGRO
// Into a sub-bitmap, which gives sizes of 0 too.
const char* check_render_gradient(const GradientSourceList* list, int width, int height, const RgbImage& expected) {
    // 320 x 64 holds the largest size the input gives: up to 316 columns or 64 rows.
    BITMAP* parent = create_bitmap_ex(32, 320, 64);
    BITMAP* bitmap = create_sub_bitmap(parent, 0, 0, width, height);
    render_gradient(bitmap, list);
    RgbImage picture = make_image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The sub-bitmap starts at (0, 0) of the parent, so its pixels are read from the
            // parent at the same place.
            const int pixel = getpixel(parent, x, y);
            picture.set(x, y, {getr32(pixel), getg32(pixel), getb32(pixel)});
        }
    }
    destroy_bitmap(bitmap);
    destroy_bitmap(parent);
    return picture.bytes == expected.bytes ? nullptr : "render_gradient's picture differs from the oracle";
}
#endif

}  // namespace

const char* check_render_input(const uint8_t* data, size_t size) {
    // Too short to give a size: nothing to check.
    if (size < size_bytes) {
        return nullptr;
    }
    // For a first byte of 200, the width is 256 + 5 = 261 and the height is the second byte % 5.
    // For 100, the width is 35 and the height is the second byte % 65.
    const bool wide = data[0] >= 195;
    const int width = (wide ? 256 : 0) + data[0] % 65;
    const int height = wide ? data[1] % 5 : data[1] % 65;
    std::vector<SourceArgs> sources;
    // Trailing bytes short of a whole source are ignored, as are sources past the 24th.
    for (size_t at = size_bytes; at + source_bytes <= size && sources.size() < max_sources; at += source_bytes) {
        sources.push_back(decode_source(data + at));
    }

    GradientSourceList list;
    source_list_init(&list);
    add_sources(&list, sources);
    // Every decoded source must be kept, whatever its kind or mode.
    if (list.count != static_cast<int32_t>(sources.size())) {
        source_list_clear(&list);
        return "the list lost a source";
    }

    const RgbImage expected = reference_picture(sources, width, height);
    const char* failure = check_pixel_renderer(&list, width, height, expected);
    if (failure == nullptr) {
        failure = check_channel_sums(&list, sources, width, height, expected);
    }
#ifdef GRADIENT_WITH_ALLEGRO
    if (failure == nullptr) {
        failure = check_render_gradient(&list, width, height, expected);
    }
#endif

    source_list_clear(&list);
    // Clearing must reset both the count and the head.
    if (list.count != 0 || list.head != nullptr) {
        return "the list is not empty after clearing";
    }
    return failure;
}
