#include "failing_malloc.h"

#include <cstddef>

extern "C" void* __real_malloc(std::size_t size);

namespace {
// Negative: every allocation goes through.
int allocations_left = -1;
}  // namespace

void fail_allocations_after(int successes) { allocations_left = successes; }

void allow_allocations() { allocations_left = -1; }

extern "C" void* __wrap_malloc(std::size_t size) {
    if (allocations_left == 0) {
        return nullptr;
    }
    if (allocations_left > 0) {
        --allocations_left;
    }
    return __real_malloc(size);
}
