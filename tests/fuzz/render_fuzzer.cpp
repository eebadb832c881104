// render_fuzzer: libFuzzer target for the engine (see render_check.h).
// Sanitizer reports and every failed check abort.
#include "render_check.h"

#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (install_allegro(SYSTEM_NONE, &errno, std::atexit) != 0) {
        std::fprintf(stderr, "render_fuzzer: could not start the library\n");
        std::abort();
    }
    set_color_depth(32);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (const char* failure = check_render_input(data, size)) {
        std::fprintf(stderr, "render_fuzzer: %s\n", failure);
        std::abort();
    }
    return 0;
}
