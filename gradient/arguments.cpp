// The checks of the entry points' arguments, each with the reason it gives
// when it refuses, and the reason kept for gradient_refusal: one a thread,
// as errno is.
#include "arguments.h"

#include "core.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace {

// One buffer a thread, as errno is. vsnprintf cuts a reason at 255 bytes plus its terminator. It
// holds "" until the thread's first refusal, so gradient_refusal gives "" before any.
thread_local char refusal[256] = "";
thread_local int32_t refusal_kind = GRADIENT_REFUSED_NONE;

// Both refuse and refuse_as end here. The text is formatted first and the kind is stored with it,
// so the two always describe the same refusal.
void keep_refusal(int32_t kind, const char* format, va_list arguments) {
    std::vsnprintf(refusal, sizeof refusal, format, arguments);
    refusal_kind = kind;
}

}  // namespace

void gradient::refuse(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    keep_refusal(GRADIENT_REFUSED_ARGUMENT, format, arguments);
    va_end(arguments);
}

void gradient::refuse_as(int32_t kind, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    keep_refusal(kind, format, arguments);
    va_end(arguments);
}

// The pointer is into this thread's buffer, and its text changes at the thread's next refusal.
const char* gradient_refusal(void) { return refusal; }

int32_t gradient_refusal_kind(void) { return refusal_kind; }

bool gradient::present(const void* pointer, const char* name) {
    if (pointer == nullptr) {
        refuse("%s is null", name);
        return false;
    }
    return true;
}

bool gradient::valid_size(int32_t width, int32_t height) {
    if (width < 1 || height < 1) {
        // When both are below 1, width is named: width 0 and height -3 give "width must be at
        // least 1, not 0".
        refuse("%s must be at least 1, not %d", width < 1 ? "width" : "height", width < 1 ? width : height);
        return false;
    }
    return true;
}

bool gradient::within_coordinates(int32_t width, int32_t height, int32_t left, int32_t top) {
    // Summed in 64 bits so the test cannot overflow itself: left 2147483642 with width 10 gives
    // 2147483652, above INT32_MAX, so it is refused.
    if (static_cast<int64_t>(left) + width > INT32_MAX || static_cast<int64_t>(top) + height > INT32_MAX) {
        refuse("the region from (%d, %d) of %d x %d goes beyond 32-bit coordinates", left, top, width, height);
        return false;
    }
    return true;
}

bool gradient::valid_region(const void* buffer, int32_t width, int32_t height, int32_t stride, int32_t unit_bytes,
                            int32_t left, int32_t top) {
    // Only a unit of 12 names the buffer sums; every other unit names it pixels.
    const bool sums = unit_bytes == 12;
    if (!present(buffer, sums ? "sums" : "pixels") || !valid_size(width, height)) {
        return false;
    }
    // Dividing instead of multiplying unit_bytes by width avoids overflow: with width 10 and unit
    // 4, stride 36 gives 9 < 10 and is refused, while 40 passes. The checks run in order (pointer,
    // size, stride, coordinates, extent), and the first that fails leaves its reason.
    if (stride < 0 || stride / unit_bytes < width || stride % 4 != 0) {
        refuse("%s must be a multiple of 4 of at least %d x width (%lld), not %d", sums ? "sums_stride" : "stride",
               unit_bytes, static_cast<long long>(unit_bytes) * width, stride);
        return false;
    }
    if (!within_coordinates(width, height, left, top)) {
        return false;
    }
    // The extent in bytes, in 64 bits where it cannot overflow (below 2^63),
    // against what a pointer difference can hold.
    const uint64_t extent = static_cast<uint64_t>(height - 1) * static_cast<uint64_t>(stride) +
                            static_cast<uint64_t>(unit_bytes) * static_cast<uint64_t>(width);
    // For example, height 3, stride 40, width 10 and unit 4 give 2 * 40 + 40 = 120 bytes.
    if (extent > static_cast<uint64_t>(PTRDIFF_MAX)) {
        refuse("%d rows %d bytes apart, %llu bytes in all, are beyond the platform's address arithmetic", height,
               stride, static_cast<unsigned long long>(extent));
        return false;
    }
    return true;
}

bool gradient::valid_threads(int32_t threads) {
    if (threads < 0 || threads > GRADIENT_THREADS_MAX) {
        refuse("threads must be from 0 to %d, not %d", GRADIENT_THREADS_MAX, threads);
        return false;
    }
    return true;
}

int32_t gradient_check_region(int32_t width, int32_t height, int32_t left, int32_t top) {
    if (!gradient::valid_size(width, height)) {
        return -1;
    }
    // Capping width here keeps 4 * width, the stride built below, within int32_t.
    if (width > GRADIENT_PIXELS_WIDTH_MAX) {
        gradient::refuse("width must be at most %d for rows of pixels, not %d", GRADIENT_PIXELS_WIDTH_MAX, width);
        return -1;
    }
    // Any pointer but null: the buffer is not read.
    const char buffer = 0;
    return gradient::valid_region(&buffer, width, height, 4 * width, 4, left, top) ? 0 : -1;
}

bool gradient::valid_sign(int32_t sign) {
    if (sign != 1 && sign != -1) {
        refuse("sign must be 1 or -1, not %d", sign);
        return false;
    }
    return true;
}

// Both map the bool checks to the 0 / -1 rule of the public calls.
int32_t gradient_check_threads(int32_t threads) { return gradient::valid_threads(threads) ? 0 : -1; }

int32_t gradient_check_sign(int32_t sign) { return gradient::valid_sign(sign) ? 0 : -1; }
