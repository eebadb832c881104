// The scene writer, beside the reader (scene_file.h): the shortest text
// that reads back to the same records, one source_list_add call a line.
// Every face writes scenes here, so the same sources give the same bytes
// from each of them.
#ifndef SCENE_SCENE_WRITE_H
#define SCENE_SCENE_WRITE_H

#include "scene_source.h"

#include <cstddef>
#include <string>

// A float as the scene's literal: the fewest significant digits that read
// back to the same bits (as the reader reads a literal with f, rounded to
// single precision at once), with a point or an exponent and the f
// ("40.0f", "0.3f", "-0.0f", "1e38f", "2.5e-7f"): plain digits for
// magnitudes from 0.00001 to below 10^12, an exponent beyond. false for
// infinities and NaNs, which have no literal.
bool scene_float_text(float value, std::string* text);

// The ten arguments after the list, ", " apart, as a call writes them:
// kinds and modes by name where they have one. false, with *error naming
// the field ("scale must be finite, not inf"), when a float has no literal.
bool scene_arguments(const SceneSource& source, std::string* text, std::string* error);

// The scene of the count sources at sources, oldest first: a line
// "source_list_add(&list, ...);" each, ending in LF; "" for none. false,
// with *error naming the source from 0 ("source 2: scale must be finite,
// not inf"), when a float has no literal.
bool scene_write(const SceneSource* sources, size_t count, std::string* text, std::string* error);

#endif
