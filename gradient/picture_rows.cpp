// One row of kept sums at a time: resolved by the path in use, whose
// packing is a row of the table of paths, and the kept term added or taken
// away.
#include "picture_rows.h"

#include "law.h"
#include "vector_paths.h"

namespace gradient {

void resolve_sums(const int32_t* sums, int32_t count, uint32_t* pixels) {
    path_kernels().resolve_sums(sums, nullptr, count, pixels);
}

void resolve_sums_with_term(const int32_t* sums, const int32_t* term, int32_t count, uint32_t* pixels) {
    path_kernels().resolve_sums(sums, term, count, pixels);
}

void add_term(int32_t* sums, const int32_t* term, int32_t count, int32_t sign) {
    const int64_t values = 3 * static_cast<int64_t>(count);
    if (sign > 0) {
        for (int64_t i = 0; i < values; ++i) {
            sums[i] = wrapping_sum(sums[i], term[i]);
        }
    } else {
        for (int64_t i = 0; i < values; ++i) {
            sums[i] = wrapping_difference(sums[i], term[i]);
        }
    }
}

}  // namespace gradient
