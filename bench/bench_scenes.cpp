/*
 * Builds the benchmark scenes into a source list and maps a scene name to its builder and its
 * picture size. The fixed scenes give their sources by hand. The random, designer and radial
 * scenes draw every value from a std::mt19937 seeded by the caller, so with the same standard
 * library one seed always gives the same scene. build_named_scene, scene_width and scene_height
 * read the same name, and a prefixed name carries its seed after the colon.
 */
#include "bench_scenes.h"

#include "scenes.h"

#include <cmath>
#include <cstdlib>
#include <random>

// Every position lies inside 640 x 480; two subtracting points, a subtracting line and a
// subtracting constant stand beside the additive sources, and the centre point has a scale of
// -0.5.
void build_heavy_scene(GradientSourceList* list) {
    source_list_init(list);
    source_list_add(list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.5f, 100, 80, 200, 40, 10, 300);
    source_list_add(list, SOURCE_POINT, BLEND_SUBTRACT, 1.0f, 2.0f, 500, 400, 30, 60, 90, 250);
    source_list_add(list, SOURCE_POINT, BLEND_ADD, -0.5f, 1.0f, 320, 240, 40, 40, 40, 400);
    source_list_add(list, SOURCE_POINT, BLEND_ADD, 1.0f, 0.5f, 600, 50, 10, 120, 200, 350);
    source_list_add(list, SOURCE_POINT, BLEND_ADD, 1.0f, 3.0f, 50, 450, 150, 150, 0, 180);
    source_list_add(list, SOURCE_POINT, BLEND_SUBTRACT, 1.0f, 1.0f, 250, 300, 0, 50, 100, 150);
    source_list_add(list, SOURCE_HORIZONTAL, BLEND_ADD, 1.0f, 1.0f, 0, 100, 60, 0, 80, 120);
    source_list_add(list, SOURCE_HORIZONTAL, BLEND_SUBTRACT, 2.0f, 1.2f, 0, 380, 20, 20, 0, 90);
    source_list_add(list, SOURCE_VERTICAL, BLEND_ADD, 1.0f, 2.0f, 160, 0, 0, 90, 40, 140);
    source_list_add(list, SOURCE_VERTICAL, BLEND_ADD, 0.5f, 0.8f, 480, 0, 90, 30, 0, 200);
    source_list_add(list, SOURCE_CONSTANT, BLEND_ADD, 1.0f, 1.0f, 25, 0, 80, 80, 80, 0);
    source_list_add(list, SOURCE_CONSTANT, BLEND_SUBTRACT, 1.0f, 3.0f, 10, 0, 10, 0, 30, 0);
}

// Eight point sources, three horizontal, three vertical and two constants, sixteen in all, placed
// over 1920 x 1080.
void build_big_scene(GradientSourceList* list) {
    source_list_init(list);
    source_list_add(list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.0f, 300, 240, 200, 40, 10, 700);
    source_list_add(list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.0f, 1600, 800, 10, 180, 60, 600);
    source_list_add(list, SOURCE_POINT, BLEND_SUBTRACT, 1.0f, 2.0f, 1500, 1200, 30, 60, 90, 750);
    source_list_add(list, SOURCE_POINT, BLEND_ADD, -0.5f, 1.0f, 960, 540, 40, 40, 40, 1200);
    source_list_add(list, SOURCE_POINT, BLEND_ADD, 1.0f, 0.5f, 1800, 150, 10, 120, 200, 1050);
    source_list_add(list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.5f, 150, 1000, 150, 150, 0, 540);
    source_list_add(list, SOURCE_POINT, BLEND_SUBTRACT, 1.0f, 1.0f, 750, 900, 0, 50, 100, 450);
    source_list_add(list, SOURCE_POINT, BLEND_ADD, 1.0f, 2.0f, 1200, 300, 90, 0, 120, 500);
    source_list_add(list, SOURCE_HORIZONTAL, BLEND_ADD, 1.0f, 1.0f, 0, 300, 60, 0, 80, 360);
    source_list_add(list, SOURCE_HORIZONTAL, BLEND_SUBTRACT, 2.0f, 1.2f, 0, 1140, 20, 20, 0, 270);
    source_list_add(list, SOURCE_HORIZONTAL, BLEND_ADD, 1.0f, 2.0f, 0, 700, 0, 30, 60, 200);
    source_list_add(list, SOURCE_VERTICAL, BLEND_ADD, 1.0f, 2.0f, 480, 0, 0, 90, 40, 420);
    source_list_add(list, SOURCE_VERTICAL, BLEND_ADD, 0.5f, 0.8f, 1440, 0, 90, 30, 0, 600);
    source_list_add(list, SOURCE_VERTICAL, BLEND_SUBTRACT, 1.0f, 1.0f, 960, 0, 30, 0, 30, 300);
    source_list_add(list, SOURCE_CONSTANT, BLEND_ADD, 1.0f, 1.0f, 25, 0, 80, 80, 80, 0);
    source_list_add(list, SOURCE_CONSTANT, BLEND_SUBTRACT, 1.0f, 3.0f, 10, 0, 10, 0, 30, 0);
}

// The centre of 1920 x 1080 is (960, 540), and its farthest pixel is the corner (0, 0), sqrt(960²
// + 540²) ≈ 1101.5 away; that is inside the radius of 1150, so this source counts at every pixel.
void build_pow_scene(GradientSourceList* list) {
    build_big_scene(list);
    source_list_add(list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.5f, 960, 540, 120, 60, 200, 1150);
}

// Each call of between or real makes a fresh distribution over the shared engine, so the scene
// depends on the exact number and order of draws: adding or moving one draw changes every later
// value for the same seed.
void build_random_scene(unsigned seed, GradientSourceList* list) {
    source_list_init(list);
    std::mt19937 random(seed);
    const auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const auto real = [&](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
    const int points = between(6, 14);
    for (int k = 0; k < points; ++k) {
        // One draw in ten gives exponent 1 and one in ten gives exponent 2; the other eight take a
        // real exponent in [0.5, 3).
        const int kind_of_exponent = between(0, 9);
        const float exponent =
            kind_of_exponent == 0 ? 1.0f : kind_of_exponent == 1 ? 2.0f : static_cast<float>(real(0.5, 3.0));
        // between(0, 3) == 0 makes one point in four subtract; positions fall anywhere in 1920 x
        // 1080 and radii run from 200 to 2600.
        source_list_add(list, SOURCE_POINT, between(0, 3) == 0 ? BLEND_SUBTRACT : BLEND_ADD,
                        static_cast<float>(real(0.5, 1.0)), exponent, between(0, 1919), between(0, 1079),
                        between(0, 255), between(0, 255), between(0, 255), between(200, 2600));
    }
    // The horizontal source has x 0 and a random y, with each of its colour channels at 120 or
    // below.
    source_list_add(list, SOURCE_HORIZONTAL, BLEND_ADD, 1.0f, static_cast<float>(real(0.5, 3.0)), 0,
                    between(0, 1079), between(0, 120), between(0, 120), between(0, 120), between(100, 800));
    // A grey-80 ground at a level from 5 to 40, carried in x as in the demo's scenes.
    source_list_add(list, SOURCE_CONSTANT, BLEND_ADD, 1.0f, 1.0f, between(5, 40), 0, 80, 80, 80, 0);
}

// width and height must each be at least 1, because between(0, width - 1) needs low no greater
// than high.
void build_designer_scene(unsigned seed, int width, int height, GradientSourceList* list) {
    source_list_init(list);
    std::mt19937 random(seed);
    const auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const auto real = [&](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
    // Half the time the ground is dark (0 to 40) and otherwise light (180 to 240); green and blue
    // stray from it by up to 10 either way.
    const int light = between(0, 1) == 0 ? between(0, 40) : between(180, 240);
    source_list_add(list, SOURCE_CONSTANT, BLEND_ADD, 1.0f, 1.0f, 100, 0, light, light + between(-10, 10),
                    light + between(-10, 10), 0);
    // For 1920 x 1080 the diagonal is sqrt(1920² + 1080²) ≈ 2202.9, so radii run from about 550 to
    // 2202; for 3840 x 2160 they are about twice that.
    const double diagonal = std::sqrt(double(width) * width + double(height) * height);
    const int points = between(4, 8);
    for (int k = 0; k < points; ++k) {
        const auto radius = static_cast<int32_t>(real(0.25, 1.0) * diagonal);
        float exponent = 1.0f;
        float scale = 1.0f;
        // Half the points take an exponent from 0.5 to 3 with scale radius^(1 - exponent); radius
        // 1000 and exponent 2, for example, give scale 0.001. Of the rest, a second draw made only
        // in this branch gives half of them an exponent from 0.5 to 1, and the others keep
        // exponent 1 and scale 1.
        if (between(0, 1) == 0) {
            exponent = static_cast<float>(real(0.5, 3.0));
            scale = static_cast<float>(std::pow(double(radius), 1.0 - exponent));
        } else if (between(0, 1) == 0) {
            exponent = static_cast<float>(real(0.5, 1.0));
        }
        source_list_add(list, SOURCE_POINT, between(0, 3) == 0 ? BLEND_SUBTRACT : BLEND_ADD, scale, exponent,
                        between(0, width - 1), between(0, height - 1), between(0, 255), between(0, 255),
                        between(0, 255), radius);
    }
}

// Sixteen additive points of exponent 1 and scale 1 over 3840 x 2160, with radii from 400 to 5200.
void build_radial_scene(unsigned seed, GradientSourceList* list) {
    source_list_init(list);
    std::mt19937 random(seed);
    const auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    for (int k = 0; k < 16; ++k) {
        source_list_add(list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.0f, between(0, 3839), between(0, 2159),
                        between(0, 255), between(0, 255), between(0, 255), between(400, 5200));
    }
}

namespace {
// rfind starting at position 0 can match only at the start, so these are prefix tests;
// "designer4k:" fails is_designer, whose prefix needs a colon straight after "designer".
bool is_random(const std::string& name) { return name.rfind("random:", 0) == 0; }
bool is_designer(const std::string& name) { return name.rfind("designer:", 0) == 0; }
bool is_designer_4k(const std::string& name) { return name.rfind("designer4k:", 0) == 0; }
bool is_large(const std::string& name) {
    return name == "big" || name == "pow" || is_random(name) || is_designer(name);
}
// Reads the decimal digits after the first colon and is called only for names whose prefix holds
// one; a name with no digits gives seed 0.
unsigned seed_of(const std::string& name) {
    return static_cast<unsigned>(std::strtoul(name.c_str() + name.find(':') + 1, nullptr, 10));
}
}  // namespace

// designer4k is tested first and gives 3840 x 2160; big, pow, random and designer give 1920 x
// 1080; any other name, unknown ones included, gives 640 x 480.
int scene_width(const std::string& name) { return is_designer_4k(name) ? 3840 : is_large(name) ? 1920 : 640; }
int scene_height(const std::string& name) { return is_designer_4k(name) ? 2160 : is_large(name) ? 1080 : 480; }

// Returns false and leaves the list untouched for an unknown name; every builder starts with
// source_list_init, directly or through another builder.
bool build_named_scene(const std::string& name, GradientSourceList* list) {
    if (name == "first") {
        build_base_scene(list);
    } else if (name == "second") {
        build_second_scene(list);
    } else if (name == "heavy") {
        build_heavy_scene(list);
    } else if (name == "big") {
        build_big_scene(list);
    } else if (name == "pow") {
        build_pow_scene(list);
    } else if (is_random(name)) {
        build_random_scene(seed_of(name), list);
    } else if (is_designer(name) || is_designer_4k(name)) {
        build_designer_scene(seed_of(name), scene_width(name), scene_height(name), list);
    } else {
        return false;
    }
    return true;
}
