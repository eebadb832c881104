#include "failing_malloc.h"

#include <cstddef>

extern "C" void* __real_malloc(std::size_t size);

namespace {
// Negative: every allocation goes through.
int allocations_left = -1;
// After the failing one, whether the rest go through again.
bool fail_only_one = false;
}  // namespace

void fail_allocations_after(int successes) {
    allocations_left = successes;
    fail_only_one = false;
}

void fail_nth_allocation(int n) {
    allocations_left = n - 1;
    fail_only_one = true;
}

void allow_allocations() { allocations_left = -1; }

extern "C" void* __wrap_malloc(std::size_t size) {
    if (allocations_left == 0) {
        if (fail_only_one) {
            allocations_left = -1;
        }
        return nullptr;
    }
    if (allocations_left > 0) {
        --allocations_left;
    }
    return __real_malloc(size);
}
