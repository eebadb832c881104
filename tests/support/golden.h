// Exact comparison of a picture with a checked-in golden image.
#ifndef TESTS_GOLDEN_H
#define TESTS_GOLDEN_H

#include "rgb_image.h"

#include <gtest/gtest.h>

#include <string>

enum class GoldenUse {
    recordable,    // RECORD_GOLDEN=1 rewrites the golden image from this picture
    compare_only,  // another test records this golden image
};

// Compares actual with golden/<name>.png pixel for pixel (or with the
// gallery's picture of that name, docs/gallery/<name>.png, which only the
// gallery's command makes). On a mismatch it
// writes <name>.actual.png and <name>.diff.png into the test output folder
// and says how to re-record. With RECORD_GOLDEN=1 in the environment a
// recordable use rewrites the golden image instead and succeeds.
::testing::AssertionResult matches_golden(const RgbImage& actual, const std::string& name,
                                          GoldenUse use = GoldenUse::recordable);

// The checked-in golden/<name>.png; an empty image if it cannot be read.
RgbImage golden_image(const std::string& name);

#endif
