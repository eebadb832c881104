// The pause between two looks at the keyboard: the standard library's sleep,
// which gives the processor up whether or not the library's timer runs.
#include "idle.h"

#include <chrono>
#include <thread>

extern "C" void idle_briefly() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }
