// The gallery's table of scenes (gallery/scenes.tsv, which the editor's menu
// of examples reads too): each entry is one picture of docs/gallery.md, made
// by the engine from the source_list_add calls that the page shows.
#ifndef GALLERY_GALLERY_SCENES_H
#define GALLERY_GALLERY_SCENES_H

#include "reference_law.h"

#include <string>
#include <vector>

struct GalleryEntry {
    std::string name;     // the picture's file: docs/gallery/<name>.png
    std::string title;    // the heading
    std::string caption;  // one sentence on what it shows
    int width;
    int height;
    std::vector<SourceArgs> sources;  // the calls, in the order they are made
    // Whether the tests hold the renderers to this picture as a golden image
    // too (golden.h), which no other command makes.
    bool golden = false;
};

const std::vector<GalleryEntry>& gallery_entries();

#endif
