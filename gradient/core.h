// core.h: the gradient engine without Allegro: the list of colour sources and
// the pixel renderer that turns a list into 32-bit pixels of a caller's
// buffer. Valid C (C99) and C++ alike, and free of any graphics library;
// include it as <gradient/core.h> once the engine is installed. gradient.h
// adds the renderer into Allegro 4 bitmaps.
//
// Ownership
//   The caller owns the GradientSourceList header (usually a local value)
//   and every pixel buffer. The list owns its GradientSource records: each
//   one is allocated by itself with malloc in source_list_add and released
//   with free in source_list_clear. Nobody else frees a record, and a record
//   belongs to one list only. The renderers own nothing and keep nothing
//   between calls.
//
// The rule for results
//   Every operation that returns int32_t returns 0 on success and -1 on
//   failure: an allocation that fails (the list), or arguments that are not
//   valid (the pixel renderer). A call that fails changes nothing.
//
// Numbers
//   A source's scale and exponent, the distance and the falloff are single
//   precision; every other floating-point step is double precision, rounded
//   to double after each operation; floats become integers by truncation
//   toward zero. These choices decide pixel values: build with
//   -ffp-contract=off and never with -ffast-math.
//
// Threads
//   The list is only read while rendering. Several threads may render
//   disjoint parts of one buffer from one list at once; nothing else may
//   change the list meanwhile.
#ifndef GRADIENT_CORE_H
#define GRADIENT_CORE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The fields that hold these are int32_t; any other value may be stored.
typedef enum SourceKind {
    SOURCE_CONSTANT = 0,    // the whole picture at a fixed level
    SOURCE_POINT = 1,       // falls off with the distance from (x, y)
    SOURCE_HORIZONTAL = 2,  // falls off with the distance from row y
    SOURCE_VERTICAL = 3     // falls off with the distance from column x
} SourceKind;

typedef enum BlendMode {
    BLEND_ADD = 0,       // the contribution is added to the channel sums
    BLEND_SUBTRACT = 1   // the contribution is taken from the channel sums
} BlendMode;

// One colour source. kind and mode may hold values outside their
// enumerations: an unlisted kind is at distance 0 from every pixel, an
// unlisted mode contributes nothing.
typedef struct GradientSource {
    int32_t kind;    // a SourceKind
    int32_t mode;    // a BlendMode
    float scale;     // multiplier of the falloff law
    float exponent;  // power to which the distance is raised
    int32_t x;       // column; for SOURCE_CONSTANT, 100 - level (0 to 100)
    int32_t y;       // row (y grows downwards)
    int32_t red;     // channel values, meant for 0 to 255
    int32_t green;
    int32_t blue;
    int32_t radius;  // reach and divisor of the law; 0 never counts
    struct GradientSource* next;  // the source added before this one; null at the tail
} GradientSource;

// The caller-owned list header. Invariant: count equals the number of records
// reachable from head, and the chain runs from the newest record to the oldest.
typedef struct GradientSourceList {
    int32_t count;
    GradientSource* head;  // the newest record; null when empty
} GradientSourceList;

// The operations have C linkage: plain symbol names, the same from C and C++.

// Makes an empty list. Releases nothing: use it on a new header or on one that
// source_list_clear has emptied. Returns 0.
int32_t source_list_init(GradientSourceList* list);

// Puts a new source at the front of the list and returns 0, or returns -1 and
// leaves the list untouched when the record cannot be allocated. Fields are
// stored as given, except:
//   - SOURCE_CONSTANT: x is a level in percent, stored as 100 - level; a level
//     outside 0 to 100 is stored as 100 (level 0). radius is stored as 100.
//   - radius is stored as its magnitude; -2147483648, which has none in 32
//     bits, is kept as it is and never counts.
int32_t source_list_add(GradientSourceList* list, int32_t kind, int32_t mode,
                        float scale, float exponent, int32_t x, int32_t y,
                        int32_t red, int32_t green, int32_t blue,
                        int32_t radius);

// Releases every record and leaves the list empty. Returns 0.
int32_t source_list_clear(GradientSourceList* list);

// The pixel renderer. A pixel is 0xFF000000 | red << 16 | green << 8 | blue
// as a native uint32_t (ARGB8888), where each channel is the clamped sum of
// the law: per pixel and channel, the truncated contributions of the sources
// that reach the pixel are summed (wrapping at 32 bits) and clamped to 0-255
// after the last source. count records of the list are visited, newest
// first; a chain that ends early ends the visit.

// Writes the width x height picture into pixels: pixel (x, y) is the
// uint32_t at byte offset y * stride + 4 * x. Bytes between the end of one
// row and the start of the next are never touched. Returns 0, or -1 with
// nothing written when list or pixels is null, width or height is below 1,
// stride is below 4 * width or not a multiple of 4, or the picture's extent,
// (height - 1) * stride + 4 * width bytes, is beyond the platform's
// address arithmetic.
int32_t gradient_render_pixels(const GradientSourceList* list, uint32_t* pixels,
                               int32_t width, int32_t height, int32_t stride);

// The same for the part of a larger picture whose top-left pixel is
// (left, top): buffer pixel (i, j) is picture pixel (left + i, top + j).
// left and top may be negative. Returns -1, writing nothing, also when
// left + width or top + height does not fit in int32_t.
int32_t gradient_render_region(const GradientSourceList* list, uint32_t* pixels,
                               int32_t width, int32_t height, int32_t stride,
                               int32_t left, int32_t top);

// The same picture as gradient_render_pixels, in bands of rows rendered on
// threads threads at once (0: one a core), the calling thread among them. A
// thread that cannot be started is no error: the others render its bands.
// Returns 0, or -1 with nothing written for the arguments that
// gradient_render_pixels refuses and for a negative threads.
int32_t gradient_render_parallel(const GradientSourceList* list, uint32_t* pixels,
                                 int32_t width, int32_t height, int32_t stride,
                                 int32_t threads);

// The vector path in use: "sse2", "avx2" or "avx512". It is chosen at the
// first rendering from what the CPU offers; the environment variable
// GRADIENT_SIMD, read then, forces a narrower one (a path the CPU lacks is
// never taken). Every path gives the same pixels.
const char* gradient_simd_path(void);

// For the renderers. The distance of pixel (px, py) from source, by its kind.
float source_distance(int32_t px, int32_t py, const GradientSource* source);

// For the renderers. scale * distance^exponent, computed in double precision
// and rounded to single.
float source_falloff(float distance, float scale, float exponent);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif
