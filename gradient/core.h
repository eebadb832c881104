// core.h: the gradient engine without Allegro: the list of colour sources,
// the pixel renderer that turns a list into 32-bit pixels of a caller's
// buffer, channel sums that a program can keep and change source by source,
// the kept picture, which the engine changes source by source itself, and
// workers that render on several threads. Valid C (C99) and C++ alike,
// and free of any graphics library; include it as <gradient/core.h> once the
// engine is installed. gradient.h adds the renderer into Allegro 4 bitmaps.
//
// The law
//   Every pixel (px, py) sums, channel by channel, the contributions of the
//   sources that reach it, in 32-bit integers that wrap, and clamps each sum
//   to 0-255 after the last source. For one source:
//     d = by kind: a constant source's 100 - level (its x); a point source's
//         sqrt(dx^2 + dy^2), with dx = x - px and dy = y - py taken in 32
//         bits (wrapping), each converted to float, then squared, summed and
//         rooted in double, the root rounded to float; a horizontal source's
//         |y - py| and a vertical one's |x - px| (32-bit differences, as
//         floats); 0 for an unlisted kind.
//     The source counts only if radius >= d (exactly: both in double) and
//     radius != 0; one that does not count costs nothing more.
//     e = scale * pow(d, exponent), in double, rounded to float.
//     t = 1.0 - e / radius, in double; it is not bounded to 0-1, so a source
//         can darken beyond its reach of full strength, or brighten.
//     For each channel, t * value in double, truncated toward zero to an
//     integer: added for BLEND_ADD, taken away for BLEND_SUBTRACT, nothing
//     for another mode. A product that is not finite gives 0 (0 to a
//     negative power is infinite at a point source's own place); one beyond
//     32 bits keeps the low 32 bits of its 64-bit truncation, and one beyond
//     64 bits gives 0, so that huge values stay defined and wrap as the sums
//     do.
//   Each contribution is truncated by itself and the sums wrap, so the order
//   of the sources never changes a picture. The test suite's oracle
//   (tests/support/reference_law.cpp) is this law as executable code.
//
// The numbers
//   A source's scale and exponent, the distance and the falloff are single
//   precision; every other floating-point step is double precision, rounded
//   to double after each operation; floats become integers by truncation
//   toward zero. The pixels depend on the default rounding mode (to
//   nearest), on subnormal numbers kept (no flush-to-zero) and on the
//   platform's pow, called for exponents other than 0, 1 and 2 (whose powers
//   are exact and computed without it). glibc's pow takes a variant with
//   fused multiply-adds on processors that have them, whose doubles can
//   differ from the plain variant's in the last bit; the law rounds the
//   falloff to single precision after it, where no difference has been seen
//   (300,000 of the law's arguments checked, tests of the WebAssembly
//   module). Build with -ffp-contract=off and never with -ffast-math.
//
// Ownership
//   The caller owns the GradientSourceList header (usually a local value),
//   every pixel and sum buffer, and the GradientWorkers it starts. The list
//   owns its GradientSource records: each one is allocated by itself with
//   malloc in source_list_add and released with free in source_list_clear.
//   Nobody else frees a record, and a record belongs to one list only. The
//   renderers keep nothing between calls. A kept picture owns copies of its
//   sources and everything it keeps, until gradient_picture_stop.
//
// The rule for results
//   Every operation that returns int32_t returns 0 on success and -1 on
//   failure: arguments that are not valid, or memory that cannot be had (the
//   list's records, a rendering's plan of the picture); gradient_picture_count
//   and gradient_refusal_kind, which return a count and a kind, are the
//   exceptions. Those that return a pointer
//   return null on failure. A call that fails changes nothing.
//
// Refusals
//   Every call that returns -1 or null for a failure first leaves its reason
//   for gradient_refusal: one short sentence in English that names the
//   argument and the rule it breaks, with the values given ("width must be
//   at least 1, not 0", "the region from (2147483642, 0) of 10 x 1 goes
//   beyond 32-bit coordinates", "threads must be from 0 to 256, not 300",
//   "memory for the sums of 1920 x 1080 pixels could not be had"), and its
//   kind for gradient_refusal_kind: an argument that breaks a rule, an index
//   that the count does not hold, or memory that cannot be had. Faces in
//   other languages say this text, and choose their error by this kind,
//   rather than check again. Both are kept one a thread, as errno is: a
//   call that succeeds leaves them as they were (even one that met a
//   refusal inside and went on without what was refused), so they are only
//   meaningful right after a failure.
//
// Limits
//   The bounds that the calls hold arguments to, beyond their types:
//     GRADIENT_THREADS_MAX     the most threads for workers and for
//                              gradient_render_parallel
//     GRADIENT_PIXELS_WIDTH_MAX the widest picture of pixels: a row's stride
//                              of 4 bytes a pixel is an int32_t
//     GRADIENT_SUMS_WIDTH_MAX  the widest region of channel sums, so of a
//                              kept picture too: a row's stride of 12 bytes a
//                              pixel is an int32_t
//     GRADIENT_LEVEL_MAX       a constant source's levels run from 0 to it
//     GRADIENT_KEPT_MEMORY_DEFAULT the most the renderers keep for later
//                              calls until a program sets another bound
//                              (gradient_set_kept_memory)
//   A region's far edges, left + width and top + height, are at most
//   INT32_MAX; a picture's bytes, (height - 1) * stride + the bytes of a row,
//   at most what the platform's pointer differences hold (PTRDIFF_MAX).
//
// Threads
//   The list is only read while rendering. Several threads may render
//   disjoint parts of one buffer from one list at once; nothing else may
//   change the list meanwhile.
#ifndef GRADIENT_CORE_H
#define GRADIENT_CORE_H

#include <stdint.h>

// The limits (see Limits above).
#define GRADIENT_THREADS_MAX 256
#define GRADIENT_PIXELS_WIDTH_MAX (INT32_MAX / 4)
#define GRADIENT_SUMS_WIDTH_MAX (INT32_MAX / 12)
#define GRADIENT_LEVEL_MAX 100
#define GRADIENT_KEPT_MEMORY_DEFAULT (INT64_C(96) << 20)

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

// The record that source_list_add stores for the arguments in *given (x a
// constant source's level, radius as the caller gives it), without a list:
// *stored gets it with next null, for the calls that take one record
// (gradient_picture_set, gradient_source_at, gradient_source_reach). given
// and stored may be the same record; given's next is not read. Returns 0,
// or -1 when either is null.
int32_t gradient_source_stored(const GradientSource* given, GradientSource* stored);

// The pixel renderer. A pixel is 0xFF000000 | red << 16 | green << 8 | blue
// as a native uint32_t (ARGB8888), where each channel is the clamped sum of
// the law. count records of the list are visited, newest first; a chain that
// ends early ends the visit. Each call reads the list once and plans the
// picture in one allocation (up to 88 bytes a source, and 12 a column of
// the picture where there is a vertical source), and in a second one keeps
// tables of point sources' terms at the offsets from them that the picture
// holds, so that a source's mirrored offsets and the sources of the same
// scale, exponent and radius share one computation: at most 16 bytes a
// pixel of the picture and 64 MiB. Past that bound, or without the second
// allocation, the sources left are computed pixel by pixel, with the same
// pixels. The first is freed before the call returns; the second is kept
// for the process's later calls, a few such blocks within the bound that
// gradient_set_kept_memory sets (GRADIENT_KEPT_MEMORY_DEFAULT until then),
// so that they find its pages already mapped.

// Writes the width x height picture into pixels: pixel (x, y) is the
// uint32_t at byte offset y * stride + 4 * x. Bytes between the end of one
// row and the start of the next are never touched. Returns 0, or -1 with
// nothing written when list or pixels is null, width or height is below 1,
// stride is below 4 * width or not a multiple of 4, the picture's extent,
// (height - 1) * stride + 4 * width bytes, is beyond the platform's
// address arithmetic, or the plan's memory cannot be had.
int32_t gradient_render_pixels(const GradientSourceList* list, uint32_t* pixels,
                               int32_t width, int32_t height, int32_t stride);

// The same for the part of a larger picture whose top-left pixel is
// (left, top): buffer pixel (i, j) is picture pixel (left + i, top + j).
// left and top may be negative. Returns -1, writing nothing, also when
// left + width or top + height does not fit in int32_t.
int32_t gradient_render_region(const GradientSourceList* list, uint32_t* pixels,
                               int32_t width, int32_t height, int32_t stride,
                               int32_t left, int32_t top);

// Channel sums: the law's sums before the clamp, three int32_t a pixel (red,
// green, blue), rows sums_stride bytes apart; a program keeps them, adds and
// takes away lists, and resolves them into pixels. Since the contributions
// are integers that wrap, any split of a list into lists that keep their
// order, each accumulated into zeroed sums, resolves to exactly the picture
// of the whole list, and a list accumulated and then taken away leaves the
// sums as they were, bit for bit: when one source moves, take it away at its
// old place, add it at its new one and resolve.

// Adds (sign 1) or takes away (sign -1) the truncated contributions of list
// to the sums of the width x height region whose top-left pixel is
// (left, top), wrapping at 32 bits. Returns 0, or -1 with nothing written
// for a null pointer, a size below 1, sums_stride below 12 * width or not a
// multiple of 4, a sign other than 1 and -1, a region beyond 32 bits or
// beyond the platform's address arithmetic, or the plan's memory that
// cannot be had.
int32_t gradient_accumulate_region(const GradientSourceList* list, int32_t* sums,
                                   int32_t width, int32_t height, int32_t sums_stride,
                                   int32_t left, int32_t top, int32_t sign);

// Clamps each sum to 0-255 and writes the pixels as gradient_render_pixels
// does. Returns 0, or -1 with nothing written for a null pointer, a size
// below 1, sums_stride as gradient_accumulate_region refuses it or stride as
// gradient_render_pixels refuses it.
int32_t gradient_resolve(const int32_t* sums, int32_t width, int32_t height, int32_t sums_stride,
                         uint32_t* pixels, int32_t stride);

// The kept picture: the channel sums of a region kept by the engine, with
// copies of its sources, changed source by source and resolved box by box.
// It always resolves to gradient_render_region of its current sources, bit
// for bit, whatever the order of the changes. A change recomputes only what
// the changed source reaches, and reuses what the law allows to be reused
// exactly: a point source's contributions depend only on its offsets from
// the pixel, so a source dragged about keeps them, and the sums of the other
// sources are read, not written, while one source is changed again and
// again.
//
// Memory: 12 bytes a pixel for the sums, 6 more a pixel for a compact copy
// of them that resolves faster where the region's copy takes at most 64 MiB
// (up to 11,184,810 pixels, 4K among them; beyond, the sums alone), room for
// a GradientSource record a source (doubled when an added source does not
// fit, kept after removals), and what it keeps of one point source for
// reuse, whatever its reach, only over the offsets from it that the region
// can show: at most 16 bytes for each of (width + width / 8 + 8) x height
// offsets and 32 bytes a row, about 18 bytes a pixel more. A source of a
// radius of 2^24 or more, or one whose room cannot be had, is changed
// directly, never by growing beyond that.
// One thread uses a picture at a time (lock around it otherwise).
typedef struct GradientPicture GradientPicture;

// A box of a region's pixels in the region's own coordinates: columns left to
// left + width - 1, rows top to top + height - 1.
typedef struct GradientBox {
    int32_t left;
    int32_t top;
    int32_t width;
    int32_t height;
} GradientBox;

// Keeps the picture of list over the width x height region whose top-left
// pixel is (left, top). The sources are copied (the list may change or be
// cleared afterwards) and numbered in the order they were added, 0 the
// oldest; count records are visited, and a chain that ends early ends the
// copy. Null for what gradient_render_region refuses of the region, a width
// beyond GRADIENT_SUMS_WIDTH_MAX or memory that cannot be had. The caller
// owns the picture and frees it with gradient_picture_stop.
GradientPicture* gradient_picture_start(const GradientSourceList* list, int32_t width, int32_t height,
                                        int32_t left, int32_t top);

// The number of sources; 0 for a null picture.
int32_t gradient_picture_count(const GradientPicture* picture);

// index below the count with a source: that source becomes *source (fields
// as a list stores them; next is not read). Below the count with null: it is
// removed, later ones move down. Equal to the count with a source: added as
// the newest. changed (null is fine) gets the box of the region whose pixels
// may differ from before (width and height 0 when none can); a source moved
// a little names little more than its reach at both places. Returns 0, or
// -1 with nothing changed for a null picture, another index, or memory that
// cannot be had.
int32_t gradient_picture_set(GradientPicture* picture, int32_t index, const GradientSource* source,
                             GradientBox* changed);

// Says that source index is about to change, again and again (a drag, a
// slider held): what its changes reuse is made now, while nothing waits for
// it, so that the first change costs what a later one does. The pixels stay
// the same. It costs about what one change of that source costs (its
// contributions over its reach in the region, taken out of the sums), and
// needs no memory beyond what the picture may keep for reuse; a source that
// cannot be kept apart (see Memory above), and one already prepared, cost
// nothing. A change of another source undoes it. Returns 0, or -1 with
// nothing changed for a null picture, an index that is not below the
// count, or memory that cannot be had.
int32_t gradient_picture_prepare(GradientPicture* picture, int32_t index);

// Writes box's pixels (null: the whole region) as gradient_render_pixels
// writes a picture: pixel (i, j) of the box at byte offset j * stride + 4 * i.
// Returns 0, or -1 with nothing written for a null picture or pixels, a box
// that is empty or not inside the region, or a stride below 4 * box width or
// not a multiple of 4.
int32_t gradient_picture_resolve(const GradientPicture* picture, const GradientBox* box, uint32_t* pixels,
                                 int32_t stride);

// Frees the picture and everything it keeps; null is fine.
void gradient_picture_stop(GradientPicture* picture);

// The box of the width x height region whose top-left pixel is (left, top)
// that holds every pixel source can change, in the region's coordinates:
// the smallest box around the pixels where the law's range test counts it,
// so that a program redraws, or a face draws handles, over that box alone.
// Width and height 0 (left and top 0) when it changes none: a mode that
// contributes nothing, radius 0, or no pixel of the region within its
// reach. next is not read. Returns 0, or -1 with *box unchanged for a null
// pointer or a region that gradient_render_region refuses (a size below 1,
// beyond 32-bit coordinates).
int32_t gradient_source_reach(const GradientSource* source, int32_t left, int32_t top, int32_t width,
                              int32_t height, GradientBox* box);

// The smallest box that holds both a and b (an empty box, of width or height
// 0 or less, holds nothing; the union of two empty ones is the box of width
// and height 0 at (0, 0)), into *out, which may be a or b: the union of
// what several changes or sources reach. Returns 0, or -1 for a null
// pointer.
int32_t gradient_box_union(const GradientBox* a, const GradientBox* b, GradientBox* out);

// One source's term of the law at picture pixel (x, y): *reached gets 1
// where the source counts, 0 elsewhere; channels get what it adds to the
// sums (negative where it takes away, 0 where it does not count), wrapping
// as the sums do. next is not read. Returns 0, or -1 for a null pointer.
int32_t gradient_source_at(const GradientSource* source, int32_t x, int32_t y, int32_t* reached,
                           int32_t channels[3]);

// Workers: threads that last, so that a program that renders every frame
// does not start threads every frame. One GradientWorkers is used by one
// thread at a time (render and stop it from the same thread, or lock around
// it); several GradientWorkers may render at once.
typedef struct GradientWorkers GradientWorkers;

// Starts workers for threads threads in all, the calling thread of each
// rendering among them (0: one a usable core, those of the process's
// affinity mask within its processor quota where the system sets one). A
// thread that cannot be started is no error: the others render its bands.
// Returns null for threads outside 0 to GRADIENT_THREADS_MAX or when the
// record cannot be had.
GradientWorkers* gradient_workers_start(int32_t threads);

// gradient_render_region in bands of rows on the workers; the same results,
// and the same -1 for a null workers too. Returns when every band is done.
// A picture takes as many of the workers' threads as its work (its pixels
// and the pixels its point sources reach) pays for, at least the calling
// thread.
int32_t gradient_workers_render(GradientWorkers* workers, const GradientSourceList* list,
                                uint32_t* pixels, int32_t width, int32_t height, int32_t stride,
                                int32_t left, int32_t top);

// Ends the workers' threads and frees them; null is fine.
void gradient_workers_stop(GradientWorkers* workers);

// The same picture as gradient_render_pixels, on at most threads threads
// (0: one a usable core), as many as the picture's work pays for, started
// for this call and stopped before it returns: a start, a render and a stop.
// Returns 0, or -1 with nothing written for the arguments that
// gradient_render_pixels refuses and for threads outside 0 to
// GRADIENT_THREADS_MAX.
int32_t gradient_render_parallel(const GradientSourceList* list, uint32_t* pixels,
                                 int32_t width, int32_t height, int32_t stride,
                                 int32_t threads);

// Memory kept for later calls: the renderers keep the blocks of their tables
// (see the pixel renderer above) for the process's later renderings, a few
// blocks of at most GRADIENT_KEPT_MEMORY_DEFAULT bytes together until a
// program sets another bound. Kept pictures and workers own their memory
// and are not counted here. Any thread may call these at any time.

// Sets the most bytes kept; 0 keeps nothing. Blocks beyond the new bound are
// freed at once, the oldest first. Returns 0, or -1 for bytes below 0.
int32_t gradient_set_kept_memory(int64_t bytes);

// The bytes kept now, at most the bound.
int64_t gradient_kept_memory(void);

// Frees every block kept, as a program does where it ends or before a long
// pause; the bound stays as it was.
void gradient_release_kept_memory(void);

// The vector path in use: "sse2", "avx2" or "avx512" on x86-64, "wasm128"
// in WebAssembly. On x86-64 it is chosen at the first rendering from what
// the CPU offers; the environment variable GRADIENT_SIMD, read then, forces
// a narrower one (a path the CPU lacks is never taken). Every path gives
// the same pixels.
const char* gradient_simd_path(void);

// Checks that ask the core what it takes before a face allocates: the same
// rules and the same refusals as the calls they stand for, and nothing
// changed or allocated. gradient_check_region: 0 when gradient_render_region
// takes a width x height picture at (left, top) in rows of 4 * width bytes,
// so width at most GRADIENT_PIXELS_WIDTH_MAX, else -1. gradient_check_threads:
// 0 when workers and gradient_render_parallel take threads, else -1.
// gradient_check_sign: 0 when gradient_accumulate_region takes sign, else -1.
int32_t gradient_check_region(int32_t width, int32_t height, int32_t left, int32_t top);
int32_t gradient_check_threads(int32_t threads);
int32_t gradient_check_sign(int32_t sign);

// The reason for the last call on this thread that returned -1 or null for
// a failure (see Refusals above); "" before any. The text is the library's
// and lasts until the next refusal on the same thread.
const char* gradient_refusal(void);

// The kind of that refusal, kept with its text: GRADIENT_REFUSED_NONE before
// any.
typedef enum GradientRefusalKind {
    GRADIENT_REFUSED_NONE = 0,
    GRADIENT_REFUSED_ARGUMENT = 1,  // an argument that breaks a rule
    GRADIENT_REFUSED_INDEX = 2,     // an index that the count does not hold
    GRADIENT_REFUSED_MEMORY = 3     // memory that cannot be had
} GradientRefusalKind;
int32_t gradient_refusal_kind(void);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif
