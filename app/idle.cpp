#include "idle.h"

#include <chrono>
#include <thread>

extern "C" void idle_briefly() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }
