// The gallery's scenes, read from their table (gallery/scenes.tsv) with the
// scene reader. A table that does not read ends the program with its line
// and reason: the gallery is made from it whole or not at all.
#include "gallery_scenes.h"

#include "scene_file.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

[[noreturn]] void bad_table(int line, const std::string& reason) {
    std::fprintf(stderr, "%s:%d: %s\n", GALLERY_TABLE, line, reason.c_str());
    std::exit(1);
}

std::vector<GalleryEntry> read_entries() {
    std::ifstream file(GALLERY_TABLE, std::ios::binary);
    if (!file) {
        bad_table(0, "cannot be read");
    }
    std::vector<GalleryEntry> entries;
    std::string text;
    for (int line = 1; std::getline(file, text); ++line) {
        if (text.empty() || text[0] == '#') {
            continue;
        }
        std::vector<std::string> fields;
        std::istringstream in(text);
        for (std::string field; std::getline(in, field, '\t');) {
            fields.push_back(field);
        }
        if (fields.size() != 7 || (fields[4] != "gallery" && fields[4] != "golden")) {
            bad_table(line, "not NAME, TITLE, WIDTH, HEIGHT, PICTURE (gallery or golden), CAPTION and SCENE");
        }
        GalleryEntry entry{fields[0], fields[1], fields[5], std::atoi(fields[2].c_str()),
                           std::atoi(fields[3].c_str()), {}, fields[4] == "golden"};
        SceneError error;
        if (entry.width < 1 || entry.height < 1 || !parse_scene(fields[6], &entry.sources, &error)) {
            bad_table(line, entry.width < 1 || entry.height < 1 ? "a size below 1" : "the scene: " + error.message);
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace

const std::vector<GalleryEntry>& gallery_entries() {
    static const std::vector<GalleryEntry> entries = read_entries();
    return entries;
}
