// gradient.h: the gradient engine, a list of colour sources and the renderer
// that turns the list into the pixels of an Allegro bitmap. Valid C (C99) and
// C++ alike; include it as <gradient/gradient.h> once the engine is installed.
//
// Ownership
//   The caller owns the GradientSourceList header (usually a local value).
//   The list owns its GradientSource records: each one is allocated by itself
//   with malloc in source_list_add and released with free in
//   source_list_clear. Nobody else frees a record, and a record belongs to one
//   list only. The renderer owns nothing and keeps nothing between calls.
//
// The rule for results
//   The list operations return 0 on success and -1 when an allocation fails;
//   nothing else is a failure. The renderer returns nothing.
//
// Numbers
//   A source's scale and exponent, the distance and the falloff are single
//   precision; every other floating-point step is double precision, rounded
//   to double after each operation; floats become integers by truncation
//   toward zero. These choices decide pixel values: build with
//   -ffp-contract=off and never with -ffast-math.
#ifndef GRADIENT_GRADIENT_H
#define GRADIENT_GRADIENT_H

#include <stdint.h>

// Allegro's bitmap; include <allegro.h> to make or read one.
struct BITMAP;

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

// Writes every pixel of bitmap from list, which is only read. Per pixel and
// channel, the truncated contributions of the sources that reach the pixel are
// summed (wrapping at 32 bits), the sum is clamped to 0-255 after the last
// source, and the pixel is packed with makecol, so the bitmap must have the
// current colour depth. After every pixel key[KEY_ESC] is read: while Escape
// is down the rest of the row is skipped and keeps its old pixels.
// Does nothing when bitmap or list is null.
void render_gradient(struct BITMAP* bitmap, const GradientSourceList* list);

// For the renderer. The distance of pixel (px, py) from source, by its kind.
float source_distance(int32_t px, int32_t py, const GradientSource* source);

// For the renderer. scale * distance^exponent, computed in double precision
// and rounded to single.
float source_falloff(float distance, float scale, float exponent);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif
