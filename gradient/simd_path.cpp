// The vector path of the pixel renderer. On x86-64 it is chosen once, at the
// first rendering, from what the CPU offers, or forced narrower with the
// environment variable GRADIENT_SIMD (sse2, avx2 or avx512); a path the CPU
// lacks is never taken, the widest narrower one is. Compiled to
// WebAssembly, the engine has the one path wasm128. Every path gives the
// same pixels.
#include "picture_plan.h"

#ifdef __EMSCRIPTEN__

void gradient::render_span(const PicturePlan& plan, int32_t top, int32_t rows, int32_t from, int32_t count,
                           const Output& out) {
    render_span_wasm128(plan, top, rows, from, count, out);
}

const char* gradient_simd_path(void) { return "wasm128"; }

#else

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

enum Path { PATH_SSE2 = 0, PATH_AVX2 = 1, PATH_AVX512 = 2 };

const char* const path_names[] = {"sse2", "avx2", "avx512"};

// The widest path the CPU (and the system, which must save the wider
// registers) supports; GCC's checks include the system's part.
Path widest_available() {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx2")) {
        return PATH_AVX512;
    }
    if (__builtin_cpu_supports("avx2")) {
        return PATH_AVX2;
    }
    return PATH_SSE2;
}

Path chosen_path() {
    // Worked out by whichever thread comes first; any other that races it
    // works out the same value. No lock, so that C programs need no C++
    // runtime for it.
    static std::atomic<int> chosen{-1};
    int path = chosen.load(std::memory_order_relaxed);
    if (path < 0) {
        path = widest_available();
        if (const char* forced = std::getenv("GRADIENT_SIMD")) {
            for (int p = PATH_SSE2; p <= PATH_AVX512; ++p) {
                if (std::strcmp(forced, path_names[p]) == 0 && p < path) {
                    path = p;
                }
            }
        }
        chosen.store(path, std::memory_order_relaxed);
    }
    return static_cast<Path>(path);
}

}  // namespace

void gradient::render_span(const PicturePlan& plan, int32_t top, int32_t rows, int32_t from, int32_t count,
                           const Output& out) {
    switch (chosen_path()) {
    case PATH_AVX512:
        render_span_avx512(plan, top, rows, from, count, out);
        break;
    case PATH_AVX2:
        render_span_avx2(plan, top, rows, from, count, out);
        break;
    default:
        render_span_sse2(plan, top, rows, from, count, out);
        break;
    }
}

const char* gradient_simd_path(void) { return path_names[chosen_path()]; }

#endif
