/* failing_malloc.cpp: an allocator for LD_PRELOAD whose countdown'th call
 * from the arming on fails, once: failing_malloc_arm(n) through ctypes
 * arms it (n = 0 fails the next call), failing_malloc_left() says how far
 * from failing it still is (-1 once it has failed or when not armed). */
#include <errno.h>
#include <stddef.h>

extern "C" {

extern void *__libc_malloc(size_t size);
extern void *__libc_calloc(size_t count, size_t size);
extern void *__libc_realloc(void *pointer, size_t size);
extern void *__libc_memalign(size_t alignment, size_t size);

static long countdown = -1;

void failing_malloc_arm(long calls) { __atomic_store_n(&countdown, calls, __ATOMIC_SEQ_CST); }

long failing_malloc_left(void) { return __atomic_load_n(&countdown, __ATOMIC_SEQ_CST); }

static bool fails() {
    long left = __atomic_load_n(&countdown, __ATOMIC_SEQ_CST);
    while (left >= 0) {
        if (__atomic_compare_exchange_n(&countdown, &left, left - 1, 0, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST)) {
            return left == 0;
        }
    }
    return false;
}

void *malloc(size_t size) { return fails() ? (errno = ENOMEM, nullptr) : __libc_malloc(size); }
void *calloc(size_t count, size_t size) { return fails() ? (errno = ENOMEM, nullptr) : __libc_calloc(count, size); }
void *realloc(void *pointer, size_t size) {
    return fails() ? (errno = ENOMEM, nullptr) : __libc_realloc(pointer, size);
}
void *aligned_alloc(size_t alignment, size_t size) {
    return fails() ? (errno = ENOMEM, nullptr) : __libc_memalign(alignment, size);
}
void *memalign(size_t alignment, size_t size) {
    return fails() ? (errno = ENOMEM, nullptr) : __libc_memalign(alignment, size);
}
int posix_memalign(void **result, size_t alignment, size_t size) {
    if (fails()) {
        return ENOMEM;
    }
    void *pointer = __libc_memalign(alignment, size);
    if (pointer == nullptr) {
        return ENOMEM;
    }
    *result = pointer;
    return 0;
}

}  // extern "C"
