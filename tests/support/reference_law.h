// A second, separately written reading of the gradient law, used as an oracle:
// it works from the arguments as a caller passes them to source_list_add and
// sums in 64 bits, wrapping to 32 only at the end.
#ifndef TESTS_REFERENCE_LAW_H
#define TESTS_REFERENCE_LAW_H

#include "gradient.h"
#include "rgb_image.h"

#include <vector>

// The arguments of one source_list_add call, in its order.
struct SourceSpec {
    int32_t kind;
    int32_t mode;
    float scale;
    float exponent;
    int32_t x;
    int32_t y;
    int32_t red;
    int32_t green;
    int32_t blue;
    int32_t radius;
};

// Adds every spec to list, oldest first.
void add_sources(GradientSourceList* list, const std::vector<SourceSpec>& specs);

// The picture that the law gives for specs (oldest first) on a width x height
// bitmap.
RgbImage reference_picture(const std::vector<SourceSpec>& specs, int width, int height);

#endif
