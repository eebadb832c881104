// The limits and defaults that every face shares, stated here once: the
// picture drawn when no size is named, the largest side of a PNG picture
// that gradient_render writes (and the editor saves: a PNG row and the band
// of pixels behind it stay modest; the engine has no such limit), and, by
// name, those and the core's own limits (core.h) for the faces in other
// languages (the WebAssembly module's package, the Python extension). The
// manual pages are made from these macros too.
#ifndef SCENE_PICTURE_SIZE_H
#define SCENE_PICTURE_SIZE_H

#define SCENE_DEFAULT_WIDTH 640
#define SCENE_DEFAULT_HEIGHT 480
#define SCENE_PNG_SIDE_MAX 32768

#ifdef __cplusplus
#include "core.h"
#include "scene_names.h"

// The limits and defaults by the names the faces give them.
inline constexpr SceneName scene_limits[] = {
    {"DEFAULT_WIDTH", SCENE_DEFAULT_WIDTH},
    {"DEFAULT_HEIGHT", SCENE_DEFAULT_HEIGHT},
    {"MAX_SIDE", SCENE_PNG_SIDE_MAX},
    {"THREADS_MAX", GRADIENT_THREADS_MAX},
    {"LEVEL_MAX", GRADIENT_LEVEL_MAX},
    {"PIXELS_WIDTH_MAX", GRADIENT_PIXELS_WIDTH_MAX},
    {"SUMS_WIDTH_MAX", GRADIENT_SUMS_WIDTH_MAX},
    {"KEPT_MEMORY_DEFAULT", static_cast<int32_t>(GRADIENT_KEPT_MEMORY_DEFAULT)},
};
static_assert(GRADIENT_KEPT_MEMORY_DEFAULT <= INT32_MAX, "the limits are int32 values for the faces");
#endif

#endif
