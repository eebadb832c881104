// How many threads a rendering on every usable core takes.
#ifndef GRADIENT_USABLE_CORES_H
#define GRADIENT_USABLE_CORES_H

#include <cstdint>

namespace gradient {

// The cores the process may run on, and no more than its share of processor
// time allows where the system sets one (a cgroup's quota); at least 1, at
// most most.
int32_t usable_cores(int32_t most);

}  // namespace gradient

#endif
