// The page docs/gallery.md, with each entry's calls as the scene writer
// writes them, as the gallery tool writes it. Each entry's picture is core_picture of its sources and size.
#ifndef GALLERY_GALLERY_PAGE_H
#define GALLERY_GALLERY_PAGE_H

#include "gallery_scenes.h"

#include <string>

// The command that makes the gallery's files from the table.
extern const char* const gallery_command;

// The whole of docs/gallery.md.
std::string gallery_page(const std::vector<GalleryEntry>& entries);

// The code block that follows an entry's heading (## title) on page; false
// when the page has no such heading or block.
bool code_block_of(const std::string& page, const std::string& title, std::string* block);

#endif
