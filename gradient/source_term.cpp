// One source's term of the law at one pixel, for programs that ask the
// engine instead of reading the law again.
#include "arguments.h"
#include "core.h"
#include "law.h"

int32_t gradient_source_at(const GradientSource* source, int32_t x, int32_t y, int32_t* reached,
                           int32_t channels[3]) {
    if (!gradient::present(source, "source") || !gradient::present(reached, "reached") ||
        !gradient::present(channels, "channels")) {
        return -1;
    }
    const float distance = gradient::source_distance(x, y, source);
    *reached = gradient::counts_at(source, distance) ? 1 : 0;
    channels[0] = 0;
    channels[1] = 0;
    channels[2] = 0;
    gradient::add_source_at(source, distance, channels);
    return 0;
}
