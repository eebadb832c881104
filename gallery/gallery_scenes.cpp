// The gallery's scenes. Small pictures are 240 x 180 with their centre at
// (120, 90); colours are chosen to tell the sources of a picture apart.
#include "gallery_scenes.h"

#include "example_scenes.h"

namespace {

constexpr int small_width = 240;
constexpr int small_height = 180;

std::vector<GalleryEntry> make_entries() {
    return {
        {"point", "A point source",
         "Its full colour at its own position, falling off linearly with the distance to nothing at its reach.",
         small_width, small_height,
         {{SOURCE_POINT, BLEND_ADD, 1.0f, 1.0f, 120, 90, 255, 150, 40, 110}}},
        {"horizontal", "A horizontal line",
         "A horizontal-line source counts the vertical distance from its row, so it makes a band across "
         "the whole picture.",
         small_width, small_height,
         {{SOURCE_HORIZONTAL, BLEND_ADD, 1.0f, 1.0f, 0, 60, 230, 60, 200, 70}}},
        {"vertical", "A vertical line",
         "A vertical-line source counts the horizontal distance from its column; its x is the column.",
         small_width, small_height,
         {{SOURCE_VERTICAL, BLEND_ADD, 1.0f, 1.0f, 160, 0, 40, 210, 230, 90}}},
        {"constant", "A constant source at a level",
         "A constant source gives level/100 of its colour to every pixel: here level 35 of a pale yellow "
         "under a blue point.",
         small_width, small_height,
         {{SOURCE_CONSTANT, BLEND_ADD, 1.0f, 1.0f, 35, 0, 255, 240, 160, 0},
          {SOURCE_POINT, BLEND_ADD, 1.0f, 1.0f, 120, 90, 0, 60, 255, 100}}},
        {"lines_crossing", "Lines crossing",
         "Two horizontal and two vertical lines add up where they cross, a plaid of four colours.",
         small_width, small_height,
         {{SOURCE_HORIZONTAL, BLEND_ADD, 1.0f, 1.0f, 0, 50, 200, 40, 40, 40},
          {SOURCE_HORIZONTAL, BLEND_ADD, 1.0f, 1.0f, 0, 130, 200, 160, 0, 40},
          {SOURCE_VERTICAL, BLEND_ADD, 1.0f, 1.0f, 70, 0, 0, 120, 220, 40},
          {SOURCE_VERTICAL, BLEND_ADD, 1.0f, 1.0f, 170, 0, 0, 200, 90, 40}}},
        {"exponents", "Three exponents",
         "The same point source with exponents 0.5, 1 and 1.25, left to right: below 1 it ends in an edge, "
         "above 1 it turns dark inside its reach.",
         small_width, small_height,
         {{SOURCE_CONSTANT, BLEND_ADD, 1.0f, 1.0f, 30, 0, 255, 255, 255, 0},
          {SOURCE_POINT, BLEND_ADD, 1.0f, 0.5f, 40, 90, 255, 120, 0, 36},
          {SOURCE_POINT, BLEND_ADD, 1.0f, 1.0f, 120, 90, 255, 120, 0, 36},
          {SOURCE_POINT, BLEND_ADD, 1.0f, 1.25f, 200, 90, 255, 120, 0, 36}}},
        {"sharp_edge", "An exponent below 1: a sharp edge",
         "With exponent 0.5 the falloff is the square root of the distance, far below the radius at the "
         "reach, so the disc still shines there and stops short.",
         small_width, small_height,
         {{SOURCE_POINT, BLEND_ADD, 1.0f, 0.5f, 120, 90, 90, 200, 255, 80}}},
        {"dark_ring", "An exponent above 1: a dark ring",
         "With exponent 1.25 the falloff reaches the radius 40 pixels out, inside the reach of 100; from "
         "there the intensity is negative, and the adding source takes its own colour away from the grey "
         "beneath it, down to a ring of blue.",
         small_width, small_height,
         {{SOURCE_CONSTANT, BLEND_ADD, 1.0f, 1.0f, 50, 0, 255, 255, 255, 0},
          {SOURCE_POINT, BLEND_ADD, 1.0f, 1.25f, 120, 90, 255, 200, 0, 100}}},
        {"subtract", "A subtracting source",
         "A subtracting point source takes red from a light grey at level 80 and leaves cyan around its "
         "position.",
         small_width, small_height,
         {{SOURCE_CONSTANT, BLEND_ADD, 1.0f, 1.0f, 80, 0, 255, 255, 255, 0},
          {SOURCE_POINT, BLEND_SUBTRACT, 1.0f, 1.0f, 120, 90, 255, 0, 0, 90}}},
        {"negative_scale", "A negative scale",
         "With scale -1 the intensity is 1 plus distance/radius, above 1 everywhere: the disc brightens "
         "toward its reach and ends there sharply.",
         small_width, small_height,
         {{SOURCE_POINT, BLEND_ADD, -1.0f, 1.0f, 120, 90, 120, 40, 140, 85}}},
        {"clamp", "Overlapping sources and the clamp",
         "Three points of mixed colours overlap; each channel is clamped to 255 only after the last "
         "source, so where all three reach far enough, the middle flattens into white.",
         small_width, small_height,
         {{SOURCE_POINT, BLEND_ADD, 1.0f, 1.0f, 95, 72, 255, 150, 40, 100},
          {SOURCE_POINT, BLEND_ADD, 1.0f, 1.0f, 145, 72, 40, 255, 150, 100},
          {SOURCE_POINT, BLEND_ADD, 1.0f, 1.0f, 120, 115, 150, 40, 255, 100}}},
        {"unlisted_mode", "An unlisted mode next to a listed one",
         "Two identical point sources, the left one added, the right one with mode 7, which is neither "
         "adding nor subtracting and changes no pixel.",
         small_width, small_height,
         {{SOURCE_POINT, BLEND_ADD, 1.0f, 1.0f, 65, 90, 255, 90, 160, 60},
          {SOURCE_POINT, 7, 1.0f, 1.0f, 175, 90, 255, 90, 160, 60}}},
        {"first_example", "The first example",
         "The demo's first example at full size: yellow, green and blue points from two corners and the "
         "centre over white at level 40.",
         640, 480, first_example_sources(), true},
        {"second_example", "The second example",
         "The first example with white taken away around the centre by a subtracting source of radius 200.",
         640, 480, second_example_sources(), true},
    };
}

}  // namespace

const std::vector<GalleryEntry>& gallery_entries() {
    static const std::vector<GalleryEntry> entries = make_entries();
    return entries;
}

std::string gallery_picture(const GalleryEntry& entry) {
    return (entry.golden ? "../tests/golden/" : "gallery/") + entry.name + ".png";
}
