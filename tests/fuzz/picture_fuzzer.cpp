// picture_fuzzer: libFuzzer target for the kept picture (see
// picture_check.h). Sanitizer reports and every failed check abort.
#include "picture_check.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (const char* failure = check_picture_input(data, size)) {
        std::fprintf(stderr, "picture_fuzzer: %s\n", failure);
        std::abort();
    }
    return 0;
}
