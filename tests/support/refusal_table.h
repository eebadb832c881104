// The table of refused renderings (tests/refusals/renderings.tsv) read for
// the tests of each face that renders.
#ifndef TESTS_REFUSAL_TABLE_H
#define TESTS_REFUSAL_TABLE_H

#include <cstdint>
#include <string>
#include <vector>

struct RefusedRendering {
    int32_t width;
    int32_t height;
    int32_t left;
    int32_t top;
    int32_t threads;
    std::string refusal;
};

// Every line of the table; a line that does not read fails the test.
std::vector<RefusedRendering> refused_renderings();

#endif
