// The gallery's page, written from the table of scenes.
#include "gallery_page.h"

#include <cstdio>
#include <sstream>

const char* const gallery_command = "scripts/gallery";

namespace {

std::string kind_name(int32_t kind) {
    switch (kind) {
    case SOURCE_CONSTANT:
        return "SOURCE_CONSTANT";
    case SOURCE_POINT:
        return "SOURCE_POINT";
    case SOURCE_HORIZONTAL:
        return "SOURCE_HORIZONTAL";
    case SOURCE_VERTICAL:
        return "SOURCE_VERTICAL";
    default:
        return std::to_string(kind);
    }
}

std::string mode_name(int32_t mode) {
    switch (mode) {
    case BLEND_ADD:
        return "BLEND_ADD";
    case BLEND_SUBTRACT:
        return "BLEND_SUBTRACT";
    default:
        return std::to_string(mode);
    }
}

// Nine significant digits give back every float exactly; a point is added
// where there is none, so that the literal is a float ("1.0f", not "1f").
std::string float_literal(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    std::string literal = text;
    if (literal.find_first_of(".e") == std::string::npos) {
        literal += ".0";
    }
    return literal + "f";
}

}  // namespace

std::string source_call(const SourceArgs& s) {
    std::ostringstream call;
    call << "source_list_add(&list, " << kind_name(s.kind) << ", " << mode_name(s.mode) << ", "
         << float_literal(s.scale) << ", " << float_literal(s.exponent) << ", " << s.x << ", " << s.y << ", "
         << s.red << ", " << s.green << ", " << s.blue << ", " << s.radius << ");";
    return call.str();
}

std::string gallery_page(const std::vector<GalleryEntry>& entries) {
    std::ostringstream page;
    page << "# Gallery\n\n"
         << "What the engine's sources do, in pictures. Each picture is made by the engine from the calls "
            "shown with it: the list starts empty (`source_list_init(&list);`), takes the calls in their "
            "order, and is rendered into a picture of the size given; `render_gradient` into an Allegro "
            "bitmap and `gradient_render_pixels` into a pixel buffer give the same pixels, and each code "
            "block, saved as a scene file, makes its picture with `gradient_render --size WIDTHxHEIGHT`. "
            "The pictures and this page are made by `"
         << gallery_command << "` from the table of scenes in `gallery/gallery_scenes.cpp`, and the "
         << "tests check both against that table.\n";
    for (const GalleryEntry& entry : entries) {
        page << "\n## " << entry.title << "\n\n"
             << entry.caption << "\n\n"
             << "![" << entry.title << "](gallery/" << entry.name << ".png)\n\n"
             << "Made at " << entry.width << " × " << entry.height << " by:\n\n"
             << "```c\n";
        for (const SourceArgs& source : entry.sources) {
            page << source_call(source) << "\n";
        }
        page << "```\n";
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
