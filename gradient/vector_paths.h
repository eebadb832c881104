// The vector paths of the pixel kernel, listed once: the kernel is compiled
// once a row of this table (gradient/path_kernel.cpp, by the build, whose
// cmake/vector_paths.cmake reads the table from this file), the path in use
// is chosen from it
// (simd_path.cpp), and the tests and benchmarks run once a row.
#ifndef GRADIENT_VECTOR_PATHS_H
#define GRADIENT_VECTOR_PATHS_H

#include "chunk_output.h"
#include "picture_plan.h"
#include "picture_rows.h"

#include <cstddef>
#include <cstdint>

// PATH(name, lane type, feature, options), narrowest first: name is what
// gradient_simd_path gives and GRADIENT_SIMD takes; the lane type is
// defined in lanes_NAME.h; feature is what __builtin_cpu_supports must find
// beside the features of the rows above for the path to be taken; options
// are the instruction-set options of the path's files. In WebAssembly the
// whole engine is compiled with the options of its one row.
#define GRADIENT_X86_PATHS(PATH)                         \
    PATH(sse2, Sse2Lanes, "sse2", "")                    \
    PATH(avx2, Avx2Lanes, "avx2", "-mavx2")              \
    PATH(avx512, Avx512Lanes, "avx512f", "-mavx512f")
#define GRADIENT_WASM_PATHS(PATH) \
    PATH(wasm128, Wasm128Lanes, "", "-msimd128")

#ifdef __EMSCRIPTEN__
#define GRADIENT_VECTOR_PATHS(PATH) GRADIENT_WASM_PATHS(PATH)
#else
#define GRADIENT_VECTOR_PATHS(PATH) GRADIENT_X86_PATHS(PATH)
#endif

namespace gradient {

// Renders picture rows top .. top + rows - 1, columns plan.left + from ..
// plan.left + from + count - 1 (within the plan's) into out. top + rows must
// fit in int32_t.
using RenderSpan = void (*)(const PicturePlan& plan, int32_t top, int32_t rows, int32_t from, int32_t count,
                            const Output& out);

// Fills rows first_row .. first_row + rows - 1 of a table of the shape of
// point source shape (mirror_tables.h): row b, rows_apart doubles after row
// b - 1 and starting at values, gets at values + a the intensity at |dy| =
// b, |dx| = a, for a from 0 to columns - 1 (columns a multiple of 8).
using FillTable = void (*)(const PlanPoint& shape, int32_t first_row, int32_t rows, int32_t columns,
                           double* values, ptrdiff_t rows_apart);

// The law's falloffs (source_falloff) of count distances for one scale and
// exponent, by the path's vector pow (vector_pow.h) whatever the exponent,
// into falloff; returns how many took the platform's pow. For the tests
// and measurements of that pow.
using Falloffs = int64_t (*)(float scale, float exponent, const float* distance, int64_t count, float* falloff);

// Packs count pixels from interleaved channel sums (three int32 a pixel),
// with term, laid out alike, added on the way (wrapping; null for none).
using ResolveSums = void (*)(const int32_t* sums, const int32_t* term, int32_t count, uint32_t* pixels);

// The kept picture's rows (picture_rows.h, picture_kernel.h): a point
// source's falloffs at |dy| = b and |dx| = from .. from + count - 1; its
// compact contributions of count falloffs (false where one does not fit);
// compact sums resolved with a compact term (null for none), and with one
// read backwards.
using RowFalloffs = void (*)(const PlanPoint& shape, int32_t b, int32_t from, int32_t count, float* falloff);
using CompactTerms = bool (*)(const PlanPoint& shape, const float* falloff, int32_t count, int16_t* const planes[3]);
using ResolveCompact = void (*)(const CompactRow& sums, const CompactRow* term, int32_t count, uint32_t* pixels);
using ResolveCompactReversed = void (*)(const CompactRow& sums, const CompactRow& last, int32_t count,
                                        uint32_t* pixels);

// Reorders count ARGB8888 pixels in place as the bytes red, green, blue and
// alpha (the browser's ImageData).
using RgbaBytes = void (*)(uint32_t* pixels, size_t count);

// What a path's file (path_kernel.cpp) gives: its kernels, compiled for its
// instruction set.
struct PathKernels {
    RenderSpan render_span;
    FillTable fill_table;
    Falloffs falloffs;
    ResolveSums resolve_sums;
    RowFalloffs row_falloffs;
    CompactTerms compact_terms;
    ResolveCompact resolve_compact;
    ResolveCompactReversed resolve_compact_reversed;
    RgbaBytes rgba_bytes;
};

#define GRADIENT_DECLARE_PATH_KERNELS(name, lanes, feature, options) extern const PathKernels name##_kernels;
GRADIENT_VECTOR_PATHS(GRADIENT_DECLARE_PATH_KERNELS)
#undef GRADIENT_DECLARE_PATH_KERNELS

// The kernels of the path in use (chosen at the first call, simd_path.cpp).
const PathKernels& path_kernels();

// How many paths of the table, narrowest first, this CPU runs (each needs
// the features of those before it).
int paths_available();

// render_span of the path in use.
void render_span(const PicturePlan& plan, int32_t top, int32_t rows, int32_t from, int32_t count,
                 const Output& out);

}  // namespace gradient

#endif
