// The checks that every public entry point of the engine makes of a buffer
// and the region of the picture that goes into it.
#ifndef GRADIENT_ARGUMENTS_H
#define GRADIENT_ARGUMENTS_H

#include <cstdint>

namespace gradient {

// Whether buffer (unit_bytes a pixel, rows stride bytes apart) can hold the
// width x height region whose top-left pixel is (left, top): see
// gradient_render_region for the rules.
bool valid_region(const void* buffer, int32_t width, int32_t height, int32_t stride, int32_t unit_bytes,
                  int32_t left, int32_t top);

}  // namespace gradient

#endif
