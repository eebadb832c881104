// The gallery's page, written from the table of scenes.
#include "gallery_page.h"

#include "scene_write.h"

#include <sstream>

const char* const gallery_command = "scripts/gallery";

std::string gallery_page(const std::vector<GalleryEntry>& entries) {
    std::ostringstream page;
    page << "# Gallery\n\n"
         << "What the engine's sources do, in pictures. Each picture is made by the engine from the calls "
            "shown with it: the list starts empty (`source_list_init(&list);`), takes the calls in their "
            "order, and is rendered into a picture of the size given; `render_gradient` into an Allegro "
            "bitmap and `gradient_render_pixels` into a pixel buffer give the same pixels, and each code "
            "block, saved as a scene file, makes its picture with `gradient_render --size WIDTHxHEIGHT`. "
            "The pictures and this page are made by `"
         << gallery_command << "` from the table of scenes in `gallery/scenes.tsv`, and the "
         << "tests check both against that table.\n";
    for (const GalleryEntry& entry : entries) {
        page << "\n## " << entry.title << "\n\n"
             << entry.caption << "\n\n"
             << "![" << entry.title << "](gallery/" << entry.name << ".png)\n\n"
             << "Made at " << entry.width << " × " << entry.height << " by:\n\n"
             << "```c\n";
        // The scene writer's text; a float without a literal in the table
        // would show as its error, which the tests read as a wrong page.
        std::string calls;
        std::string error;
        page << (scene_write(entry.sources.data(), entry.sources.size(), &calls, &error) ? calls : error + "\n")
             << "```\n";
    }
    return page.str();
}

// The code block that follows the entry's heading; false when the page has
// no such heading or block.
bool code_block_of(const std::string& page, const std::string& title, std::string* block) {
    const size_t heading = page.find("\n## " + title + "\n");
    if (heading == std::string::npos) {
        return false;
    }
    const size_t next_heading = page.find("\n## ", heading + 1);
    const size_t open = page.find("```c\n", heading);
    if (open == std::string::npos || open > next_heading) {
        return false;
    }
    const size_t close = page.find("```\n", open + 5);
    if (close == std::string::npos) {
        return false;
    }
    *block = page.substr(open + 5, close - open - 5);
    return true;
}
