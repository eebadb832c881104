// engine_bridge.cpp: the C functions that the WebAssembly module exports to
// JavaScript. A scene is read by the same reader as gradient_render's, and a
// picture is rendered by the same engine; the functions only move records and
// pixels between the module's memory and the engine's types.
//
// Records cross the boundary as SceneSource, ten 4-byte fields in the order
// of source_list_add's arguments (int32 except scale and exponent, float).
// Pixels cross as RGBA bytes, the layout of the browser's ImageData.
#include "core.h"
#include "scene_file.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

static_assert(sizeof(SceneSource) == 40, "SceneSource is ten 4-byte fields for JavaScript");
static_assert(offsetof(SceneSource, radius) == 36, "SceneSource keeps the order of the call's arguments");

namespace {

// What the last engine_parse read: its sources, or its error.
std::vector<SceneSource> parsed_sources;
SceneError parse_error;

// A list built from records, released when it goes out of scope.
class ScopedList {
public:
    ScopedList() { source_list_init(&list_); }
    ~ScopedList() { source_list_clear(&list_); }
    ScopedList(const ScopedList&) = delete;
    ScopedList& operator=(const ScopedList&) = delete;

    // Adds the records in their order, as a program's calls would; false when
    // a record cannot be allocated.
    bool add(const SceneSource* sources, int32_t count) {
        return scene_list_add(&list_, sources, static_cast<size_t>(count)) == 0;
    }

    const GradientSourceList* get() const { return &list_; }

private:
    GradientSourceList list_;
};

// More sources than this are accumulated in one call over the whole region.
constexpr int32_t most_boxed_sources = 8;

// A box of a region's pixels, x0 <= x < x1 and y0 <= y < y1.
struct Box {
    int64_t x0;
    int64_t y0;
    int64_t x1;
    int64_t y1;
};

Box united(const Box& a, const Box& b) {
    return Box{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

void write_box(const Box& box, int32_t* out) {
    const bool empty = box.x1 <= box.x0 || box.y1 <= box.y0;
    out[0] = empty ? 0 : static_cast<int32_t>(box.x0);
    out[1] = empty ? 0 : static_cast<int32_t>(box.y0);
    out[2] = empty ? 0 : static_cast<int32_t>(box.x1 - box.x0);
    out[3] = empty ? 0 : static_cast<int32_t>(box.y1 - box.y0);
}

// The part of the width x height region at (left, top) outside which the
// source cannot count, in the region's pixels; empty where it counts nowhere.
// A source counts where its radius (a constant source's is 100) is at least
// its distance. Within 2^22 of the origin every difference is exact in
// single precision, and a distance of at least radius + 1 (an integer up to
// 2^23, exact in single precision) rounds to no less: so a point source
// counts only within radius of its centre in each direction, a horizontal
// one within radius of its row, a vertical one of its column. Elsewhere, and
// for the kinds that count everywhere, the box is the whole region.
Box reach_box(const SceneSource& s, int32_t width, int32_t height, int32_t left, int32_t top) {
    const Box region{0, 0, width, height};
    if (s.radius == 0 || s.radius == INT32_MIN) {
        return s.kind == SOURCE_CONSTANT ? region : Box{0, 0, 0, 0};
    }
    constexpr int64_t limit = int64_t{1} << 22;
    const int64_t radius = s.radius < 0 ? -int64_t{s.radius} : s.radius;
    const auto near = [](int64_t v) { return v >= -limit && v <= limit; };
    const bool exact = near(s.x) && near(s.y) && radius <= limit && near(left) && near(top) &&
                       near(int64_t{left} + width) && near(int64_t{top} + height);
    if (!exact) {
        return region;
    }
    Box box = region;
    if (s.kind == SOURCE_POINT || s.kind == SOURCE_VERTICAL) {
        box.x0 = std::max<int64_t>(0, s.x - radius - left);
        box.x1 = std::min<int64_t>(width, s.x + radius + 1 - left);
    }
    if (s.kind == SOURCE_POINT || s.kind == SOURCE_HORIZONTAL) {
        box.y0 = std::max<int64_t>(0, s.y - radius - top);
        box.y1 = std::min<int64_t>(height, s.y + radius + 1 - top);
    }
    return box;
}

// ARGB8888 pixels as native (little-endian) uint32_t hold the bytes B, G, R,
// A; ImageData wants R, G, B, A.
void argb_to_rgba(uint8_t* bytes, size_t pixels) {
    for (size_t i = 0; i < pixels; ++i) {
        uint8_t* p = bytes + 4 * i;
        const uint8_t blue = p[0];
        p[0] = p[2];
        p[2] = blue;
    }
}

}  // namespace

extern "C" {

// Reads a UTF-8 scene text of length bytes. Returns the number of sources, or
// -1 when the text does not parse (see engine_error_*).
EMSCRIPTEN_KEEPALIVE int32_t engine_parse(const char* text, int32_t length) {
    std::vector<SceneSource> sources;
    SceneError error;
    if (!parse_scene(std::string(text, static_cast<size_t>(length)), &sources, &error)) {
        parse_error = error;
        parsed_sources.clear();
        return -1;
    }
    parsed_sources = std::move(sources);
    return static_cast<int32_t>(parsed_sources.size());
}

EMSCRIPTEN_KEEPALIVE const SceneSource* engine_parsed_sources(void) { return parsed_sources.data(); }
EMSCRIPTEN_KEEPALIVE int32_t engine_error_line(void) { return parse_error.line; }
EMSCRIPTEN_KEEPALIVE int32_t engine_error_column(void) { return parse_error.column; }
EMSCRIPTEN_KEEPALIVE const char* engine_error_message(void) { return parse_error.message.c_str(); }

// Renders the part of the picture whose top-left pixel is (left, top) into
// width x height RGBA pixels. Returns 0, -1 for arguments the engine refuses,
// -2 when the list cannot be built.
EMSCRIPTEN_KEEPALIVE int32_t engine_render(const SceneSource* sources, int32_t count, uint8_t* rgba,
                                           int32_t width, int32_t height, int32_t left, int32_t top) {
    ScopedList list;
    if (!list.add(sources, count)) {
        return -2;
    }
    auto* pixels = reinterpret_cast<uint32_t*>(rgba);
    if (gradient_render_region(list.get(), pixels, width, height, 4 * width, left, top) != 0) {
        return -1;
    }
    argb_to_rgba(rgba, static_cast<size_t>(width) * static_cast<size_t>(height));
    return 0;
}

// Adds (sign 1) or takes away (sign -1) the sources' contributions to the
// width x height channel sums of the region at (left, top), three int32 a
// pixel. A few sources (a drag moves one) are accumulated one by one, each
// only inside the box that it can reach; many, in one call over the region.
// changed receives the box that may have changed, as left, top, width and
// height in the region's pixels (width 0: none). Returns 0, -1 for
// arguments the engine refuses, -2 when a list cannot be built.
EMSCRIPTEN_KEEPALIVE int32_t engine_accumulate(const SceneSource* sources, int32_t count, int32_t* sums,
                                               int32_t width, int32_t height, int32_t left, int32_t top,
                                               int32_t sign, int32_t* changed) {
    const int64_t stride = 12 * static_cast<int64_t>(width);
    if (count > most_boxed_sources) {
        ScopedList list;
        if (!list.add(sources, count)) {
            return -2;
        }
        if (gradient_accumulate_region(list.get(), sums, width, height, 12 * width, left, top, sign) != 0) {
            return -1;
        }
        write_box(Box{0, 0, width, height}, changed);
        return 0;
    }
    Box all{0, 0, 0, 0};
    for (int32_t i = 0; i < count; ++i) {
        const Box box = reach_box(sources[i], width, height, left, top);
        if (box.x1 <= box.x0 || box.y1 <= box.y0) {
            continue;
        }
        ScopedList list;
        if (!list.add(sources + i, 1)) {
            return -2;
        }
        int32_t* corner = sums + (box.y0 * stride) / 4 + 3 * box.x0;
        if (gradient_accumulate_region(list.get(), corner, static_cast<int32_t>(box.x1 - box.x0),
                                       static_cast<int32_t>(box.y1 - box.y0), 12 * width,
                                       static_cast<int32_t>(left + box.x0), static_cast<int32_t>(top + box.y0),
                                       sign) != 0) {
            return -1;
        }
        all = all.x1 <= all.x0 ? box : united(all, box);
    }
    write_box(all, changed);
    return 0;
}

// Resolves the box (left, top, width, height in the picture's pixels) of
// width x height channel sums into the same box of the picture's RGBA
// pixels. Returns 0 or -1.
EMSCRIPTEN_KEEPALIVE int32_t engine_resolve(const int32_t* sums, uint8_t* rgba, int32_t width, int32_t height,
                                            int32_t box_left, int32_t box_top, int32_t box_width,
                                            int32_t box_height) {
    if (box_left < 0 || box_top < 0 || box_width < 1 || box_height < 1 || box_left > width - box_width ||
        box_top > height - box_height) {
        return -1;
    }
    const size_t first = static_cast<size_t>(box_top) * static_cast<size_t>(width) + static_cast<size_t>(box_left);
    auto* pixels = reinterpret_cast<uint32_t*>(rgba) + first;
    if (gradient_resolve(sums + 3 * first, box_width, box_height, 12 * width, pixels, 4 * width) != 0) {
        return -1;
    }
    for (int32_t row = 0; row < box_height; ++row) {
        argb_to_rgba(reinterpret_cast<uint8_t*>(pixels + static_cast<size_t>(row) * static_cast<size_t>(width)),
                     static_cast<size_t>(box_width));
    }
    return 0;
}

EMSCRIPTEN_KEEPALIVE const char* engine_simd_path(void) { return gradient_simd_path(); }

// The module's own pow, which the law calls for exponents other than 0, 1
// and 2: for the tests that hold it to the native library's, bit for bit.
// Writes pow(bases[i], exponents[i]) into results for i below count.
EMSCRIPTEN_KEEPALIVE void engine_pow(const double* bases, const double* exponents, double* results, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        results[i] = std::pow(bases[i], exponents[i]);
    }
}

}  // extern "C"
