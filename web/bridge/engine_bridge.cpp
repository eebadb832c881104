// engine_bridge.cpp: the C functions that the WebAssembly module exports to
// JavaScript. A scene is read by the same reader as gradient_render's, and a
// picture is rendered and kept by the same engine; the functions only move
// records, boxes and pixels between the module's memory and the engine's
// types, and ask the core for everything else (what a source reaches, what
// changed, the union of boxes, the limits and defaults, what memory it
// keeps).
//
// Records cross the boundary as SceneSource, ten 4-byte fields in the order
// of source_list_add's arguments (int32 except scale and exponent, float);
// boxes as GradientBox, four int32 (left, top, width, height). Pixels cross
// as RGBA bytes, the layout of the browser's ImageData.
#include "core.h"
#include "picture_size.h"
#include "pixel_packing.h"
#include "scene_file.h"
#include "scene_names.h"
#include "scene_source.h"
#include "scene_write.h"

#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <new>
#include <string>
#include <vector>

static_assert(sizeof(SceneSource) == 40, "SceneSource is ten 4-byte fields for JavaScript");
static_assert(offsetof(SceneSource, radius) == 36, "SceneSource keeps the order of the call's arguments");
static_assert(sizeof(GradientBox) == 16 && offsetof(GradientBox, height) == 12,
              "GradientBox is left, top, width and height for JavaScript");

namespace {

// What the last engine_parse read: its sources, or its error.
std::vector<SceneSource> parsed_sources;
SceneError parse_error;

// What the last engine_write wrote, or why it could not.
std::string written_text;
std::string write_error;

// ARGB8888 pixels as ImageData's R, G, B, A bytes, by the core's path.
void argb_to_rgba(uint8_t* bytes, size_t pixels) { gradient::rgba_bytes(reinterpret_cast<uint32_t*>(bytes), pixels); }

}  // namespace

extern "C" {

// Reads a scene of length bytes as they are, as gradient_render reads a
// file. Returns the number of sources, -1 when it does not parse (see
// engine_error_*), or -2 when the module's memory cannot hold the reading.
EMSCRIPTEN_KEEPALIVE int32_t engine_parse(const char* text, int32_t length) {
    // The last reading's sources are released first: they take no room from
    // this one.
    parsed_sources = std::vector<SceneSource>();
    try {
        std::vector<SceneSource> sources;
        SceneError error;
        if (!parse_scene(std::string(text, static_cast<size_t>(length)), &sources, &error)) {
            parse_error = std::move(error);
            return -1;
        }
        parsed_sources = std::move(sources);
    } catch (const std::bad_alloc&) {
        return -2;
    }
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
    SceneList list;
    if (!list.add(sources, static_cast<size_t>(count))) {
        return -2;
    }
    auto* pixels = reinterpret_cast<uint32_t*>(rgba);
    if (gradient_render_region(list.get(), pixels, width, height, 4 * width, left, top) != 0) {
        return -1;
    }
    argb_to_rgba(rgba, static_cast<size_t>(width) * static_cast<size_t>(height));
    return 0;
}

// A kept picture of the records over the width x height region at (left,
// top): the core's GradientPicture, or null for what the core refuses or
// memory that cannot be had. Freed with engine_keep_stop.
EMSCRIPTEN_KEEPALIVE GradientPicture* engine_keep_start(const SceneSource* sources, int32_t count, int32_t width,
                                                        int32_t height, int32_t left, int32_t top) {
    SceneList list;
    if (!list.add(sources, static_cast<size_t>(count))) {
        return nullptr;
    }
    return gradient_picture_start(list.get(), width, height, left, top);
}

EMSCRIPTEN_KEEPALIVE int32_t engine_keep_count(const GradientPicture* picture) {
    return gradient_picture_count(picture);
}

// Source index becomes *source (null: it is removed; index equal to the
// count: added as the newest); changed gets the core's box of the pixels
// that may differ, as left, top, width and height. Returns 0, -1 for what
// the core refuses.
EMSCRIPTEN_KEEPALIVE int32_t engine_keep_set(GradientPicture* picture, int32_t index, const SceneSource* source,
                                             GradientBox* changed) {
    GradientSource record;
    if (source != nullptr) {
        scene_source_record(source, &record);
    }
    return gradient_picture_set(picture, index, source != nullptr ? &record : nullptr, changed);
}

// Source index is about to change again and again (the core's
// gradient_picture_prepare). Returns 0 or -1.
EMSCRIPTEN_KEEPALIVE int32_t engine_keep_prepare(GradientPicture* picture, int32_t index) {
    return gradient_picture_prepare(picture, index);
}

// Writes the box's RGBA pixels, row after row, stride bytes apart. Returns 0
// or -1.
EMSCRIPTEN_KEEPALIVE int32_t engine_keep_resolve(const GradientPicture* picture, const GradientBox* box,
                                                 uint8_t* rgba, int32_t stride) {
    if (box == nullptr || gradient_picture_resolve(picture, box, reinterpret_cast<uint32_t*>(rgba), stride) != 0) {
        return -1;
    }
    for (int32_t row = 0; row < box->height; ++row) {
        argb_to_rgba(rgba + static_cast<size_t>(row) * static_cast<size_t>(stride), static_cast<size_t>(box->width));
    }
    return 0;
}

EMSCRIPTEN_KEEPALIVE void engine_keep_stop(GradientPicture* picture) { gradient_picture_stop(picture); }

// The source's term at picture pixel (x, y): out gets whether it counts
// there, then what it adds to red, green and blue. Returns 0 or -1 for what
// the core refuses.
EMSCRIPTEN_KEEPALIVE int32_t engine_source_at(const SceneSource* source, int32_t x, int32_t y, int32_t* out) {
    GradientSource record;
    scene_source_record(source, &record);
    return gradient_source_at(&record, x, y, out, out + 1);
}

// The box of the width x height region at (left, top) that holds every
// pixel the source can change (gradient_source_reach), into box. Returns 0
// or -1 for what the core refuses.
EMSCRIPTEN_KEEPALIVE int32_t engine_source_reach(const SceneSource* source, int32_t left, int32_t top, int32_t width,
                                                 int32_t height, GradientBox* box) {
    GradientSource record;
    scene_source_record(source, &record);
    return gradient_source_reach(&record, left, top, width, height, box);
}

// The smallest box holding a and b (gradient_box_union), into out. Returns 0
// or -1.
EMSCRIPTEN_KEEPALIVE int32_t engine_box_union(const GradientBox* a, const GradientBox* b, GradientBox* out) {
    return gradient_box_union(a, b, out);
}

EMSCRIPTEN_KEEPALIVE const char* engine_simd_path(void) { return gradient_simd_path(); }

// The core's reason for the last call on this thread that it refused, and
// its kind (a GradientRefusalKind).
EMSCRIPTEN_KEEPALIVE const char* engine_refusal(void) { return gradient_refusal(); }
EMSCRIPTEN_KEEPALIVE int32_t engine_refusal_kind(void) { return gradient_refusal_kind(); }

// The memory the core keeps for later renderings: its bound (0 keeps
// nothing; -1 for a bound below 0), the bytes kept, and their release.
EMSCRIPTEN_KEEPALIVE int32_t engine_set_kept_memory(int32_t bytes) { return gradient_set_kept_memory(bytes); }
EMSCRIPTEN_KEEPALIVE int32_t engine_kept_memory(void) { return static_cast<int32_t>(gradient_kept_memory()); }
EMSCRIPTEN_KEEPALIVE void engine_release_kept_memory(void) { gradient_release_kept_memory(); }

// 0 when the core renders a width x height picture at (left, top), else -1
// with its reason for engine_refusal: asked before the package allocates.
EMSCRIPTEN_KEEPALIVE int32_t engine_check_region(int32_t width, int32_t height, int32_t left, int32_t top) {
    return gradient_check_region(width, height, left, top);
}

// 0 when the core adds (1) or takes away (-1) sums by sign, else -1 with its
// reason.
EMSCRIPTEN_KEEPALIVE int32_t engine_check_sign(int32_t sign) { return gradient_check_sign(sign); }

// The names of the scene syntax, as scene/ states them: the kinds and modes
// by index (their name and value), the fields of a record in their order
// (their name, and whether a float).
EMSCRIPTEN_KEEPALIVE int32_t engine_kind_count(void) { return static_cast<int32_t>(std::size(scene_kinds)); }
EMSCRIPTEN_KEEPALIVE const char* engine_kind_name(int32_t i) { return scene_kinds[i].name; }
EMSCRIPTEN_KEEPALIVE int32_t engine_kind_value(int32_t i) { return scene_kinds[i].value; }
EMSCRIPTEN_KEEPALIVE int32_t engine_mode_count(void) { return static_cast<int32_t>(std::size(scene_modes)); }
EMSCRIPTEN_KEEPALIVE const char* engine_mode_name(int32_t i) { return scene_modes[i].name; }
EMSCRIPTEN_KEEPALIVE int32_t engine_mode_value(int32_t i) { return scene_modes[i].value; }
EMSCRIPTEN_KEEPALIVE int32_t engine_field_count(void) { return static_cast<int32_t>(scene_field_count); }
EMSCRIPTEN_KEEPALIVE const char* engine_field_name(int32_t i) { return scene_fields[i].name; }
EMSCRIPTEN_KEEPALIVE int32_t engine_field_is_real(int32_t i) { return scene_fields[i].value == SceneValue::real; }

// The limits and defaults by name, as scene/picture_size.h states them (the
// core's own among them), and the kinds of refusal.
EMSCRIPTEN_KEEPALIVE int32_t engine_limit_count(void) { return static_cast<int32_t>(std::size(scene_limits)); }
EMSCRIPTEN_KEEPALIVE const char* engine_limit_name(int32_t i) { return scene_limits[i].name; }
EMSCRIPTEN_KEEPALIVE int32_t engine_limit_value(int32_t i) { return scene_limits[i].value; }

// Writes the scene of the records, as scene/ writes every scene. Returns
// 0 (the text is engine_written's), -1 when a float has no literal (the
// reason is engine_write_error's), -2 when the module's memory cannot hold
// the text.
EMSCRIPTEN_KEEPALIVE int32_t engine_write(const SceneSource* sources, int32_t count) {
    written_text = std::string();
    try {
        std::string text;
        std::string error;
        if (!scene_write(sources, static_cast<size_t>(count), &text, &error)) {
            write_error = std::move(error);
            return -1;
        }
        written_text = std::move(text);
    } catch (const std::bad_alloc&) {
        return -2;
    }
    return 0;
}

EMSCRIPTEN_KEEPALIVE const char* engine_written(void) { return written_text.c_str(); }
EMSCRIPTEN_KEEPALIVE const char* engine_write_error(void) { return write_error.c_str(); }

}  // extern "C"
