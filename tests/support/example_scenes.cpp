/*
 * Gives the demo's two scenes: three additive points of radius 500 at (0, 0), (639, 479) and (320,
 * 240) with an additive white constant, and the same scene with a subtracting white point of
 * radius 200 at the centre.
 */
#include "example_scenes.h"

std::vector<SourceArgs> first_example_sources() {
    return {
        {SOURCE_POINT, BLEND_ADD, 1, 1, 0, 0, 255, 255, 0, 500},
        {SOURCE_POINT, BLEND_ADD, 1, 1, 639, 479, 0, 255, 0, 500},
        {SOURCE_POINT, BLEND_ADD, 1, 1, 320, 240, 0, 0, 255, 500},
        {SOURCE_CONSTANT, BLEND_ADD, 1, 1, 40, 0, 255, 255, 255, 0},  // x carries the level
    };
}

std::vector<SourceArgs> second_example_sources() {
    std::vector<SourceArgs> sources = first_example_sources();
    sources.push_back({SOURCE_POINT, BLEND_SUBTRACT, 1, 1, 320, 240, 255, 255, 255, 200});
    return sources;
}
