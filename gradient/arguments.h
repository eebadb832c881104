// The checks that the public entry points of the engine make of their
// arguments, and the reason each refusal gives (gradient_refusal). Every
// check that fails records its reason before it returns false, so that an
// entry point only has to return -1 or null.
#ifndef GRADIENT_ARGUMENTS_H
#define GRADIENT_ARGUMENTS_H

#include <cstdint>

namespace gradient {

// Records the reason of the refusal under way on this thread, a sentence
// made as printf makes it (cut short at 255 bytes).
#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
void refuse(const char* format, ...);

// The same for a refusal of another kind than an argument's (a
// GradientRefusalKind).
#if defined(__GNUC__)
__attribute__((format(printf, 2, 3)))
#endif
void refuse_as(int32_t kind, const char* format, ...);

// Whether pointer is not null; name is the argument's name for the reason.
bool present(const void* pointer, const char* name);

// Whether width and height are at least 1.
bool valid_size(int32_t width, int32_t height);

// Whether the width x height region whose top-left pixel is (left, top)
// lies within 32-bit coordinates (left + width and top + height fit).
bool within_coordinates(int32_t width, int32_t height, int32_t left, int32_t top);

// Whether buffer (unit_bytes a pixel, rows stride bytes apart) can hold the
// width x height region whose top-left pixel is (left, top): see
// gradient_render_region for the rules. A unit of 4 bytes is a buffer of
// pixels, named pixels and stride in the reasons; one of 12, channel sums,
// named sums and sums_stride.
bool valid_region(const void* buffer, int32_t width, int32_t height, int32_t stride, int32_t unit_bytes,
                  int32_t left, int32_t top);

// Whether threads is from 0 to GRADIENT_THREADS_MAX.
bool valid_threads(int32_t threads);

// Whether sign is 1 or -1.
bool valid_sign(int32_t sign);

}  // namespace gradient

#endif
