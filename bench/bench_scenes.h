// The scenes the benchmarks render: the two examples and a heavy one.
#ifndef BENCH_BENCH_SCENES_H
#define BENCH_BENCH_SCENES_H

#include "gradient.h"

#include <string>

// A dozen sources of every kind, with exponents other than 1 (so pow is
// called) and a negative scale among them.
void build_heavy_scene(GradientSourceList* list);

// "first", "second" or "heavy"; false for another name.
bool build_named_scene(const std::string& name, GradientSourceList* list);

#endif
