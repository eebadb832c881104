// The scenes the benchmarks render: the two examples and a heavy one at
// 640 x 480, and a big one and one with pow everywhere at 1920 x 1080.
#ifndef BENCH_BENCH_SCENES_H
#define BENCH_BENCH_SCENES_H

#include "gradient.h"

#include <string>

// A dozen sources of every kind, with exponents other than 1 (so pow is
// called) and a negative scale among them.
void build_heavy_scene(GradientSourceList* list);

// Sixteen sources of every kind and both modes over a 1920 x 1080 picture,
// with exponents 1, 2 and others.
void build_big_scene(GradientSourceList* list);

// The big scene and a point source of exponent 1.5 in its middle that
// reaches every pixel: pow at each pixel for a straightforward reading.
void build_pow_scene(GradientSourceList* list);

// A scene drawn at random from seed over a 1920 x 1080 picture: 6 to 14
// point sources anywhere in it, radii 200 to 2600, exponents 0.5 to 3 (1
// and 2 among them now and then), scales 0.5 to 1, either mode, with a
// horizontal line and a constant.
void build_random_scene(unsigned seed, GradientSourceList* list);

// Sixteen additive radial gradients drawn at random from seed over a 3840 x
// 2160 picture: point sources of exponent 1 and scale 1, anywhere in it,
// radii 400 to 5200, colours at random; what a browser's canvas draws as 16
// radial gradients added together (bench/canvas.mjs).
void build_radial_scene(unsigned seed, GradientSourceList* list);

// A scene as designers make them, drawn at random from seed over a width x
// height picture: a constant ground, light or dark, and 4 to 8 point
// sources anywhere in it whose reach is a quarter to the whole of the
// picture's diagonal, about a quarter of them subtracting; about half soft
// to zero at their reach (scale = radius^(1 - exponent), exponents 0.5 to
// 3), the others of scale 1 and exponent 1 or 0.5 to 1.
void build_designer_scene(unsigned seed, int width, int height, GradientSourceList* list);

// "first", "second", "heavy", "big", "pow", "random:SEED", "designer:SEED"
// (1920 x 1080) or "designer4k:SEED" (3840 x 2160); false for another
// name.
bool build_named_scene(const std::string& name, GradientSourceList* list);

// The picture size a scene is measured at.
int scene_width(const std::string& name);
int scene_height(const std::string& name);

#endif
