// The pixel kernel of one vector path: compiled once a row of the table of
// paths (vector_paths.h) by cmake/vector_paths.cmake, which sets
// GRADIENT_PATH to the row's name, GRADIENT_LANES to its lane type and
// GRADIENT_LANES_HEADER to that type's header, and gives the file the row's
// instruction-set options.
// Nothing here but the table's record has external linkage (the build
// checks it for the wide paths).
#include GRADIENT_LANES_HEADER
#include "path_packing.h"
#include "picture_kernel.h"
#include "point_kernel.h"
#include "vector_paths.h"

#define GRADIENT_KERNELS_NAME_OF(path) path##_kernels
#define GRADIENT_KERNELS_NAME(path) GRADIENT_KERNELS_NAME_OF(path)

namespace {

void render_span_here(const gradient::PicturePlan& plan, int32_t top, int32_t rows, int32_t from, int32_t count,
                      const gradient::Output& out) {
    PointKernel<GRADIENT_LANES>::render(plan, top, rows, from, count, out);
}

void fill_table_here(const gradient::PlanPoint& shape, int32_t first_row, int32_t rows, int32_t columns,
                     double* values, ptrdiff_t rows_apart) {
    PointKernel<GRADIENT_LANES>::fill(shape, first_row, rows, columns, values, rows_apart);
}

int64_t falloffs_here(float scale, float exponent, const float* distance, int64_t count, float* falloff) {
    return VectorPow<GRADIENT_LANES>::law_falloffs(scale, exponent, distance, count, falloff);
}

void row_falloffs_here(const gradient::PlanPoint& shape, int32_t b, int32_t from, int32_t count, float* falloff) {
    PictureKernel<GRADIENT_LANES>::falloffs(shape, b, from, count, falloff);
}

bool compact_terms_here(const gradient::PlanPoint& shape, const float* falloff, int32_t count,
                        int16_t* const planes[3]) {
    return PictureKernel<GRADIENT_LANES>::compact_terms(shape, falloff, count, planes);
}

void resolve_compact_here(const gradient::CompactRow& sums, const gradient::CompactRow* term, int32_t count,
                          uint32_t* pixels) {
    PictureKernel<GRADIENT_LANES>::resolve_compact(sums, term, count, pixels);
}

void resolve_compact_reversed_here(const gradient::CompactRow& sums, const gradient::CompactRow& last, int32_t count,
                                   uint32_t* pixels) {
    PictureKernel<GRADIENT_LANES>::resolve_compact_reversed(sums, last, count, pixels);
}

}  // namespace

const gradient::PathKernels gradient::GRADIENT_KERNELS_NAME(GRADIENT_PATH) = {
    render_span_here,      fill_table_here,     falloffs_here,        gradient::resolve_sums_here<GRADIENT_LANES>,
    row_falloffs_here,     compact_terms_here,  resolve_compact_here, resolve_compact_reversed_here,
    gradient::rgba_bytes_here};
