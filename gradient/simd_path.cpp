#include "simd_path.h"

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

namespace gradient {

void render_block(const Block& block) {
    switch (chosen_path()) {
    case PATH_AVX512:
        render_block_avx512(block);
        break;
    case PATH_AVX2:
        render_block_avx2(block);
        break;
    default:
        render_block_sse2(block);
        break;
    }
}

}  // namespace gradient

const char* gradient_simd_path(void) { return path_names[chosen_path()]; }
