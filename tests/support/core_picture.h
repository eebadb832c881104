// The pixel renderer's picture of a list of sources, and the pictures of the
// renderers that a suite tests, for comparing with the oracle, golden images
// and checked-in files.
#ifndef TESTS_CORE_PICTURE_H
#define TESTS_CORE_PICTURE_H

#include "reference_law.h"
#include "rgb_image.h"

#include <ostream>
#include <string>
#include <vector>

// The channels of an ARGB8888 pixel.
Rgb rgb_of_pixel(uint32_t pixel);

// A pattern for buffers that no rendered pixel has (its top byte is not
// 0xFF), so that a byte written where it should not be shows.
constexpr uint32_t canary_pixel = 0x5AA55AA5u;

// A list of sources (oldest first) for the length of a scope; list is the
// engine's list.
struct ScopedList : SceneList {
    explicit ScopedList(const std::vector<SourceArgs>& sources) { add(sources.data(), sources.size()); }
    GradientSourceList& list = *get();
};

// The pixel renderer's width x height pixels of the picture of sources
// (oldest first) from (left, top), rows packed, in a buffer of canaries
// beforehand; empty when the renderer refuses the region.
std::vector<uint32_t> region_pixels(const std::vector<SourceArgs>& sources, int width, int height, int32_t left,
                                    int32_t top);

// A named region of a picture of sources, for tables of cases: width x
// height pixels from (left, top).
struct RegionCase {
    const char* what;
    std::vector<SourceArgs> sources;
    int32_t left;
    int32_t top;
    int width;
    int height;
};

inline std::ostream& operator<<(std::ostream& out, const RegionCase& c) { return out << c.what; }

// The image of width x height ARGB8888 pixels, rows row_pixels apart.
RgbImage image_of_pixels(const std::vector<uint32_t>& pixels, int width, int height, int row_pixels);

// Adds sources (oldest first) to a new list and renders it with
// gradient_render_pixels into a buffer filled with background beforehand,
// so that a pixel the renderer leaves unwritten shows. Sizes below 1 give an
// empty image.
RgbImage core_picture(const std::vector<SourceArgs>& sources, int width, int height,
                      Rgb background = {0, 0, 0});

// One renderer under test: its picture of sources, on a background as above.
struct PictureRenderer {
    std::string name;
    RgbImage (*picture)(const std::vector<SourceArgs>& sources, int width, int height, Rgb background);
};

// The renderers that this test program checks: the pixel renderer, and in
// programs linked with Allegro render_gradient too.
const std::vector<PictureRenderer>& picture_renderers();

#endif
