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
        for (int32_t i = 0; i < count; ++i) {
            const SceneSource& s = sources[i];
            if (source_list_add(&list_, s.kind, s.mode, s.scale, s.exponent, s.x, s.y, s.red, s.green,
                                s.blue, s.radius) != 0) {
                return false;
            }
        }
        return true;
    }

    const GradientSourceList* get() const { return &list_; }

private:
    GradientSourceList list_;
};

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
// pixel. Returns 0, -1 for arguments the engine refuses, -2 when the list
// cannot be built.
EMSCRIPTEN_KEEPALIVE int32_t engine_accumulate(const SceneSource* sources, int32_t count, int32_t* sums,
                                               int32_t width, int32_t height, int32_t left, int32_t top,
                                               int32_t sign) {
    ScopedList list;
    if (!list.add(sources, count)) {
        return -2;
    }
    return gradient_accumulate_region(list.get(), sums, width, height, 12 * width, left, top, sign) == 0 ? 0 : -1;
}

// The RGBA pixels of width x height channel sums. Returns 0 or -1.
EMSCRIPTEN_KEEPALIVE int32_t engine_resolve(const int32_t* sums, uint8_t* rgba, int32_t width, int32_t height) {
    auto* pixels = reinterpret_cast<uint32_t*>(rgba);
    if (gradient_resolve(sums, width, height, 12 * width, pixels, 4 * width) != 0) {
        return -1;
    }
    argb_to_rgba(rgba, static_cast<size_t>(width) * static_cast<size_t>(height));
    return 0;
}

EMSCRIPTEN_KEEPALIVE const char* engine_simd_path(void) { return gradient_simd_path(); }

}  // extern "C"
