// What the gallery tool writes: each entry's picture, rendered by the engine,
// and the page docs/gallery.md with each entry's calls.
#ifndef GALLERY_GALLERY_PAGE_H
#define GALLERY_GALLERY_PAGE_H

#include "gallery_scenes.h"
#include "rgb_image.h"

#include <string>

// The command that makes the gallery's files from the table.
extern const char* const gallery_command;

// The entry's picture: its sources rendered into a memory bitmap of its size.
// The library must be started, at colour depth 32.
RgbImage gallery_picture(const GalleryEntry& entry);

// One call as the page shows it, for instance
// "source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.0f, 0, 0, 255, 255, 0, 500);".
// Listed kinds and modes by their enumerators' names, others as numbers;
// floats as literals that stand for exactly the value.
std::string source_call(const SourceArgs& source);

// The whole of docs/gallery.md.
std::string gallery_page(const std::vector<GalleryEntry>& entries);

#endif
