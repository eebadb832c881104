// A second, separately written reading of the gradient law, used as an oracle:
// it works from the arguments as a caller passes them to source_list_add and
// sums in 64 bits, wrapping to 32 only at the end.
#ifndef TESTS_REFERENCE_LAW_H
#define TESTS_REFERENCE_LAW_H

#include "core.h"
#include "rgb_image.h"
#include "scene_source.h"

#include <cstdint>
#include <ostream>
#include <vector>

// The arguments of one source_list_add call, in its order, as a scene file
// holds them; also a record's fields as stored (see sources_in).
using SourceArgs = SceneSource;

bool operator==(const SourceArgs& a, const SourceArgs& b);
std::ostream& operator<<(std::ostream& out, const SourceArgs& s);

// Adds every source to list, oldest first.
void add_sources(GradientSourceList* list, const std::vector<SourceArgs>& sources);

// The records of list as stored, oldest first (count records at most).
std::vector<SourceArgs> sources_in(const GradientSourceList* list);

// The sources as the list stores them: what sources_in gives after
// add_sources.
std::vector<SourceArgs> stored(const std::vector<SourceArgs>& sources);

// The picture that the law gives for sources (oldest first) on a width x height
// bitmap.
RgbImage reference_picture(const std::vector<SourceArgs>& sources, int width, int height);

// The channel sums before the clamp, wrapped to 32 bits, of the part of that
// picture whose top-left pixel is (left, top): red, green and blue of each
// pixel, row by row. left + width and top + height must fit in int32_t.
std::vector<int32_t> reference_sums(const std::vector<SourceArgs>& sources, int width, int height, int32_t left,
                                    int32_t top);

// The part of that picture whose top-left pixel is (left, top), clamped;
// left + width and top + height must fit in int32_t.
RgbImage reference_region(const std::vector<SourceArgs>& sources, int width, int height, int32_t left,
                          int32_t top);

#endif
