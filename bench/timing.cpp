/*
 * Reads steady_clock's time since its epoch as double seconds.
 */
#include "timing.h"

#include <chrono>

double seconds_now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
