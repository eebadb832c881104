// Random scenes for comparing renderers with the oracle.
#ifndef TESTS_RANDOM_SCENE_H
#define TESTS_RANDOM_SCENE_H

#include "reference_law.h"

#include <random>
#include <vector>

// Scenes with every kind and mode (two unlisted ones among them), exponents
// from 0.5 to 3, negative scales, colours beyond 0-255 and radii either
// side of the bitmap's size.
std::vector<SourceArgs> random_scene(std::mt19937& random);

// Such scenes of up to 40 sources spread over a width x height picture, with
// reaches up to 8 times as long: point sources that reach several chunks of
// the kernel's columns, and more of them on a row than it takes at once.
std::vector<SourceArgs> random_wide_scene(std::mt19937& random, int width, int height);

#endif
