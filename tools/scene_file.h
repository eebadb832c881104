// Scene files: the source_list_add calls of a C program, read back. A scene
// holds one call per statement, as a program makes them:
//
//     source_list_init(&list);   // may stand first
//     source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.0f, 120, 90, 255, 150, 40, 110);
//
// Kinds and modes by their enumerators' names or as integers; scale and
// exponent as C decimal floating or integer literals, with or without an f,
// with an optional sign; the other fields as decimal integers with an optional
// sign. Comments (// and /* */), blank lines and any spacing, with LF or CRLF
// line ends. A value outside its field's type is an error.
#ifndef TOOLS_SCENE_FILE_H
#define TOOLS_SCENE_FILE_H

#include "core.h"

#include <string>
#include <vector>

// The arguments of one source_list_add call after the list, in its order.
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

// Where a scene stops making sense, and what was expected there. Lines and
// columns count from 1; a column counts bytes.
struct SceneError {
    int line = 0;
    int column = 0;
    std::string message;
};

// Reads the whole text; true with the calls in their order, or false with
// the first error.
bool parse_scene(const std::string& text, std::vector<SceneSource>* sources, SceneError* error);

// The syntax, for --help.
extern const char* const scene_syntax;

#endif
