// The vector path of the pixel renderer, one of the table's (vector_paths.h).
// On x86-64 it is chosen once, at the first rendering, from what the CPU
// offers, or forced narrower with the environment variable GRADIENT_SIMD; a
// path the CPU lacks is never taken, the widest narrower one is. Compiled
// to WebAssembly, the engine has the one path wasm128. Every path gives the
// same pixels.
#include "vector_paths.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

#define GRADIENT_PATH_KERNELS(name, lanes, feature, options) &gradient::name##_kernels,
const gradient::PathKernels* const kernels[] = {GRADIENT_VECTOR_PATHS(GRADIENT_PATH_KERNELS)};
#undef GRADIENT_PATH_KERNELS

#define GRADIENT_PATH_NAME(name, lanes, feature, options) #name,
const char* const names[] = {GRADIENT_VECTOR_PATHS(GRADIENT_PATH_NAME)};
#undef GRADIENT_PATH_NAME

#ifdef __EMSCRIPTEN__
int widest_available() { return static_cast<int>(sizeof names / sizeof names[0]) - 1; }
#else
// The widest path whose feature the CPU (and the system, which must save
// the wider registers) supports, with those of every narrower path; GCC's
// checks include the system's part.
int widest_available() {
    __builtin_cpu_init();
    int widest = -1;
#define GRADIENT_TAKE_IF_SUPPORTED(name, lanes, feature, options) \
    if (!__builtin_cpu_supports(feature)) {                       \
        return widest;                                            \
    }                                                             \
    ++widest;
    GRADIENT_VECTOR_PATHS(GRADIENT_TAKE_IF_SUPPORTED)
#undef GRADIENT_TAKE_IF_SUPPORTED
    return widest;
}
#endif

int chosen_path() {
    // Worked out by whichever thread comes first; any other that races it
    // works out the same value. No lock, so that C programs need no C++
    // runtime for it.
    static std::atomic<int> chosen{-1};
    int path = chosen.load(std::memory_order_relaxed);
    if (path < 0) {
        path = widest_available();
        if (const char* forced = std::getenv("GRADIENT_SIMD")) {
            for (int p = 0; p < path; ++p) {
                if (std::strcmp(forced, names[p]) == 0) {
                    path = p;
                }
            }
        }
        chosen.store(path, std::memory_order_relaxed);
    }
    return path;
}

}  // namespace

const gradient::PathKernels& gradient::path_kernels() { return *kernels[chosen_path()]; }

void gradient::render_span(const PicturePlan& plan, int32_t top, int32_t rows, int32_t from, int32_t count,
                           const Output& out) {
    path_kernels().render_span(plan, top, rows, from, count, out);
}

int gradient::paths_available() { return widest_available() + 1; }

const char* gradient_simd_path(void) { return names[chosen_path()]; }
