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
// line ends. A value outside its field's type is an error. Numbers convert
// as a C compiler converts the constants of a call: a floating constant
// with f rounds to float once, one without rounds to double and then to
// float, and an integer constant (up to 2^64 - 1, the largest a compiler
// gives a value) rounds to float once.
#ifndef SCENE_SCENE_FILE_H
#define SCENE_SCENE_FILE_H

#include "scene_names.h"
#include "scene_source.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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

// A scene read a part at a time, as its text arrives: each whole call is
// taken as soon as its text is there, and an error is found once the text
// up to it has arrived (at most as much again), so that a bad input of any
// length can be refused without reading it all. Memory goes to the calls
// read and to the text of the one being read.
struct SceneReading {
    std::vector<SceneSource> sources;  // the calls read so far, in their order
    std::string pending;               // the text after the last whole call
    int line = 1;                      // where pending starts
    int column = 1;
    bool first = true;                 // no call read yet
    size_t tried = 0;                  // pending's size when a try last ran out of text
};

// Takes the next part of the text; false with the first error, after which
// the rest need not be read.
bool scene_feed(SceneReading* reading, const char* data, size_t size, SceneError* error);

// The text has ended: true with every call in reading->sources, or false
// with the first error.
bool scene_finish(SceneReading* reading, SceneError* error);

// One field's value alone, read as the argument of a call is read (an
// enumerator's name or an integer for a kind or a mode, a decimal literal
// with or without f for a float, with the same conversion): the whole text,
// spacing and comments around it allowed, into that field of *source. false,
// with the error and *source as it was, for anything else.
bool scene_read_value(const std::string& text, const SceneField& field, SceneSource* source, SceneError* error);

// The value of a string of decimal digits when it is at most limit; false
// for an empty string, any other character or a larger value. Leading
// zeros add nothing.
bool decimal_value(const std::string& digits, uint64_t limit, uint64_t* value);

// The syntax, for --help.
extern const char* const scene_syntax;

#endif
