// The law read straightforwardly, one pixel and one source at a time with a
// library pow for every source that counts: the baseline that the renderer's
// speed is measured against.
#ifndef BENCH_STRAIGHTFORWARD_H
#define BENCH_STRAIGHTFORWARD_H

#include "gradient.h"

void straightforward_render(BITMAP* bitmap, const GradientSourceList* list);

#endif
