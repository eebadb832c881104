// The divider probe at the width of one vector path: compiled once a row of
// the table of paths (gradient/vector_paths.h), as the engine's kernel is.
#include GRADIENT_LANES_HEADER
#include "divider_probe_kernel.h"

#define GRADIENT_PROBE_NAME_OF(path) probe_divider_##path
#define GRADIENT_PROBE_NAME(path) GRADIENT_PROBE_NAME_OF(path)

DividerCost GRADIENT_PROBE_NAME(GRADIENT_PATH)() { return DividerProbe<GRADIENT_LANES>::once(); }
