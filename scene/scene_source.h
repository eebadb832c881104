// The record of one source as a scene names it, and the one way from
// records to the engine's list: every client (gradient_render, the
// WebAssembly module, the Python extension, the tests and the fuzzers)
// builds its list here.
#ifndef SCENE_SCENE_SOURCE_H
#define SCENE_SCENE_SOURCE_H

#include "core.h"

#include <cstddef>
#include <cstdint>

// The arguments of one source_list_add call after the list, in its order:
// ten 4-byte fields, int32 but for scale and exponent (float).
struct SceneSource {
    int32_t kind;
    int32_t mode;
    float scale;
    float exponent;
    int32_t x;
    int32_t y;
    int32_t red;
    int32_t green;
    int32_t blue;
    int32_t radius;
};

// Adds the count records at sources to list, oldest first, as a program's
// calls would (source_list_add stores what it stores of each). 0, or -1 when
// memory for a record cannot be had: the list then holds the records before
// it, and is cleared as any list is.
int scene_list_add(GradientSourceList* list, const SceneSource* sources, size_t count);

// A list built from records, released when it goes out of scope.
class SceneList {
public:
    SceneList() { source_list_init(&list_); }
    ~SceneList() { source_list_clear(&list_); }
    SceneList(const SceneList&) = delete;
    SceneList& operator=(const SceneList&) = delete;

    // Adds the count records at sources, as scene_list_add does; false when
    // memory for one cannot be had (the list then holds those before it).
    bool add(const SceneSource* sources, size_t count) { return scene_list_add(&list_, sources, count) == 0; }

    GradientSourceList* get() { return &list_; }
    const GradientSourceList* get() const { return &list_; }

private:
    GradientSourceList list_;
};

// The record that source_list_add stores for *source, with next null, into
// *record (gradient_source_stored): for the calls that take one record
// rather than a list. Returns 0; it allocates nothing.
int scene_source_record(const SceneSource* source, GradientSource* record);

#endif
