// The bench's clock and its one way of reducing rounds to a figure: the
// median, since a round slowed by another program says nothing of the
// engine.
#ifndef BENCH_TIMING_H
#define BENCH_TIMING_H

#include <algorithm>
#include <vector>

// A monotonic clock in seconds; out of line (timing.cpp), since the probes
// compiled for wide instruction sets call it too, and an inline copy of
// theirs could stand in for the baseline's.
double seconds_now();

// The median of rounds timed in seconds, in milliseconds.
inline double median_ms(std::vector<double> seconds) {
    std::sort(seconds.begin(), seconds.end());
    return seconds[seconds.size() / 2] * 1e3;
}

// The seconds work takes.
template <class Work>
double timed(Work work) {
    const double start = seconds_now();
    work();
    return seconds_now() - start;
}

#endif
