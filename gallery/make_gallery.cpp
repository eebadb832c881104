// make_gallery: renders every entry of the gallery's table with the engine and
// rewrites the gallery: DOCS_FOLDER/gallery/<name>.png for each entry (and
// no other pictures there; the two examples' are the tests' golden images
// too) and DOCS_FOLDER/gallery.md. Run twice, it writes the same bytes.
// Usage: make_gallery DOCS_FOLDER (scripts/gallery runs it).
#include "core_picture.h"
#include "gallery_page.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_gallery DOCS_FOLDER\n");
        return 2;
    }
    const fs::path docs = argv[1];
    const fs::path pictures = docs / "gallery";

    fs::create_directories(pictures);
    std::set<fs::path> made;
    for (const GalleryEntry& entry : gallery_entries()) {
        const fs::path path = pictures / (entry.name + ".png");
        if (!write_png(path.string(), core_picture(entry.sources, entry.width, entry.height))) {
            std::fprintf(stderr, "could not write %s\n", path.c_str());
            return 1;
        }
        made.insert(path);
    }
    // Pictures of entries that have left the table go with them.
    for (const fs::directory_entry& file : fs::directory_iterator(pictures)) {
        if (file.path().extension() == ".png" && made.count(file.path()) == 0) {
            fs::remove(file.path());
        }
    }

    const fs::path page_path = docs / "gallery.md";
    std::ofstream page(page_path, std::ios::binary);
    page << gallery_page(gallery_entries());
    if (!page.good()) {
        std::fprintf(stderr, "could not write %s\n", page_path.c_str());
        return 1;
    }
    std::printf("wrote %zu pictures into %s and %s\n", made.size(), pictures.c_str(), page_path.c_str());
    return 0;
}
