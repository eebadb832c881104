/*
 * Draws random source lists from a caller's mt19937, so a seed replays a scene. Wide scenes are
 * made of several small ones moved across the picture.
 */
#include "random_scene.h"

// Scenes with every kind and mode (two unlisted ones among them), exponents
// from 0.5 to 3, negative scales, colours beyond 0-255 and radii either
// side of the bitmap's size.
std::vector<SourceArgs> random_scene(std::mt19937& random) {
    // pick gives an integer from low to high inclusive; pick(-1, 4), for example, takes random() %
    // 6 and adds -1.
    auto pick = [&random](int low, int high) {
        return low + static_cast<int>(random() % static_cast<unsigned>(high - low + 1));
    };
    const float exponents[] = {1.0f, 1.0f, 2.0f, 0.5f, 1.5f, 3.0f, 0.0f};
    const float scales[] = {1.0f, 1.0f, 0.25f, 2.0f, -1.0f, 0.001f};
    std::vector<SourceArgs> sources(static_cast<size_t>(pick(1, 8)));
    for (SourceArgs& s : sources) {
        s.kind = pick(-1, 4);
        // A quarter of the time the mode is 2, otherwise 0 or 1 evenly; the second pick draws from
        // random only when the first is not 3, which shifts every later draw.
        s.mode = pick(0, 3) == 3 ? 2 : pick(0, 1);
        s.scale = scales[pick(0, 5)];
        s.exponent = exponents[pick(0, 6)];
        s.x = pick(-20, 60);
        s.y = pick(-20, 50);
        s.red = pick(-50, 300);
        s.green = pick(0, 255);
        s.blue = pick(0, 255);
        s.radius = pick(-60, 60);
    }
    return sources;
}

std::vector<SourceArgs> random_wide_scene(std::mt19937& random, int width, int height) {
    auto pick = [&random](int low, int high) {
        return low + static_cast<int>(random() % static_cast<unsigned>(high - low + 1));
    };
    std::vector<SourceArgs> sources;
    for (int batch = pick(1, 5); batch > 0; --batch) {
        for (SourceArgs s : random_scene(random)) {
            // Constant sources keep x as it is, since for them x carries the level rather than a
            // place.
            if (s.kind != SOURCE_CONSTANT) {
                s.x += pick(-20, width);
                s.y += pick(-20, height);
                s.radius *= pick(1, 8);
            }
            sources.push_back(s);
        }
    }
    return sources;
}
