// How many threads a rendering on every usable core takes, and how much work
// a thread must have to be worth its start.
#ifndef GRADIENT_USABLE_CORES_H
#define GRADIENT_USABLE_CORES_H

#include <cstdint>

namespace gradient {

// The cores the process may run on, and no more than its share of processor
// time allows where the system sets one (a cgroup's quota); at least 1, at
// most most.
int32_t usable_cores(int32_t most);

// The work a thread must have for its start (started) or its waking (woken)
// to pay, in pixels plus the pixels of the box each point source's reach
// spans in the picture; a picture takes as many threads as its work holds
// of it, at least 1. Set from measurements (workers.cpp); tests set it to
// 0 so that even the smallest pictures are spread over every thread.
struct ThreadWorth {
    double started;
    double woken;
};
extern ThreadWorth thread_worth;

}  // namespace gradient

#endif
