// The names of the scene syntax, stated here once: the source kinds and the
// blend modes by their enumerators' names, and the fields of a record in the
// order of source_list_add's arguments after the list. The reader and the
// writer take them from here, and so do the faces that name sources and
// their fields (the WebAssembly module, the Python extension).
#ifndef SCENE_SCENE_NAMES_H
#define SCENE_SCENE_NAMES_H

#include "scene_source.h"

#include <cstddef>
#include <cstdint>

struct SceneName {
    const char* name;
    int32_t value;
};

// Every SourceKind and BlendMode, in the order of their values from 0.
inline constexpr SceneName scene_kinds[] = {{"SOURCE_CONSTANT", SOURCE_CONSTANT},
                                            {"SOURCE_POINT", SOURCE_POINT},
                                            {"SOURCE_HORIZONTAL", SOURCE_HORIZONTAL},
                                            {"SOURCE_VERTICAL", SOURCE_VERTICAL}};
inline constexpr SceneName scene_modes[] = {{"BLEND_ADD", BLEND_ADD}, {"BLEND_SUBTRACT", BLEND_SUBTRACT}};

// What a field holds, and so how a scene writes it: a kind or a mode by its
// name where it has one and as a decimal integer otherwise, a float as a
// decimal literal with f, the rest as decimal integers.
enum class SceneValue { kind, mode, real, integer };

struct SceneField {
    const char* name;  // the field of SceneSource and GradientSource
    SceneValue value;
    size_t offset;     // into SceneSource: an int32_t, or a float for real
};

inline constexpr SceneField scene_fields[] = {
    {"kind", SceneValue::kind, offsetof(SceneSource, kind)},
    {"mode", SceneValue::mode, offsetof(SceneSource, mode)},
    {"scale", SceneValue::real, offsetof(SceneSource, scale)},
    {"exponent", SceneValue::real, offsetof(SceneSource, exponent)},
    {"x", SceneValue::integer, offsetof(SceneSource, x)},
    {"y", SceneValue::integer, offsetof(SceneSource, y)},
    {"red", SceneValue::integer, offsetof(SceneSource, red)},
    {"green", SceneValue::integer, offsetof(SceneSource, green)},
    {"blue", SceneValue::integer, offsetof(SceneSource, blue)},
    {"radius", SceneValue::integer, offsetof(SceneSource, radius)}};

inline constexpr size_t scene_field_count = sizeof scene_fields / sizeof scene_fields[0];
static_assert(scene_field_count * 4 == sizeof(SceneSource), "a field for every four bytes of a record");

// The name of value among names (scene_kinds or scene_modes), or null when
// it has none.
template <size_t count>
const char* scene_name_of(const SceneName (&names)[count], int32_t value) {
    for (const SceneName& n : names) {
        if (n.value == value) {
            return n.name;
        }
    }
    return nullptr;
}

#endif
