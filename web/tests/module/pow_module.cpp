// pow_module.cpp: the pow that the engine's module links, which the law
// calls for exponents other than 0, 1 and 2, in a module of the tests' own
// (the package ships no function for tests): pow_test.mjs holds it to the
// native library's, bit for bit. Built as the engine's module is, with the
// same C library.
#include <emscripten/emscripten.h>

#include <cmath>
#include <cstdint>

// Writes pow(bases[i], exponents[i]) into results for i below count.
extern "C" EMSCRIPTEN_KEEPALIVE void engine_pow(const double* bases, const double* exponents, double* results,
                                                int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        results[i] = std::pow(bases[i], exponents[i]);
    }
}
