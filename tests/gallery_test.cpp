// The gallery against its table: every picture, rendered afresh, equals its
// checked-in file pixel for pixel, and the code beside it on the page names
// exactly the table's calls, so the page cannot show code that does not make
// its picture. A mismatch names the command that makes the files again.
#include "core_picture.h"
#include "gallery_page.h"
#include "golden.h"
#include "scene_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

// For the names of failing cases.
void PrintTo(const GalleryEntry& entry, std::ostream* out) { *out << entry.name; }

namespace {

namespace fs = std::filesystem;

const fs::path docs_dir = DOCS_DIR;

std::string remake_hint() {
    return std::string("; run ") + gallery_command + " to make the gallery's files from the table";
}

std::string page_text() {
    std::ifstream in(docs_dir / "gallery.md", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class GalleryEntryTest : public ::testing::TestWithParam<GalleryEntry> {};

TEST_P(GalleryEntryTest, PictureFileIsWhatTheEngineMakes) {
    const GalleryEntry& entry = GetParam();
    const fs::path path = docs_dir / "gallery" / (entry.name + ".png");
    RgbImage file;
    ASSERT_TRUE(read_png(path.string(), &file)) << path << " is missing" << remake_hint();
    ASSERT_EQ(file.width, entry.width) << path << remake_hint();
    ASSERT_EQ(file.height, entry.height) << path << remake_hint();
    for (const PictureRenderer& renderer : picture_renderers()) {
        const RgbImage picture = renderer.picture(entry.sources, entry.width, entry.height, {0, 0, 0});
        if (file.bytes != picture.bytes) {
            const fs::path actual =
                fs::path(TEST_OUTPUT_DIR) / ("gallery-" + entry.name + "." + renderer.name + ".actual.png");
            fs::create_directories(actual.parent_path());
            write_png(actual.string(), picture);
            ADD_FAILURE() << path << " differs from what " << renderer.name << " makes, written to " << actual
                          << remake_hint();
        }
    }
}

TEST_P(GalleryEntryTest, PageShowsTheCallsOfTheTable) {
    const GalleryEntry& entry = GetParam();
    std::string block;
    ASSERT_TRUE(code_block_of(page_text(), entry.title, &block))
        << "docs/gallery.md has no code block under \"## " << entry.title << "\"" << remake_hint();
    // The page's code is read as gradient_render reads a scene.
    std::vector<SourceArgs> shown;
    SceneError error;
    ASSERT_TRUE(parse_scene(block, &shown, &error))
        << "the code block does not read as a scene: " << error.line << ":" << error.column << ": "
        << error.message << remake_hint();
    EXPECT_EQ(shown, entry.sources) << "the page shows other calls than the table" << remake_hint();
}

INSTANTIATE_TEST_SUITE_P(Table, GalleryEntryTest, ::testing::ValuesIn(gallery_entries()),
                         [](const ::testing::TestParamInfo<GalleryEntry>& info) { return info.param.name; });

// The page as a whole, its words included, and the folder of pictures hold
// what the table makes and nothing else.
TEST(Gallery, FilesAreWhatTheTableMakes) {
    EXPECT_EQ(page_text(), gallery_page(gallery_entries())) << "docs/gallery.md is out of date" << remake_hint();
    std::set<std::string> expected;
    for (const GalleryEntry& entry : gallery_entries()) {
        expected.insert(entry.name + ".png");
    }
    std::set<std::string> present;
    for (const fs::directory_entry& file : fs::directory_iterator(docs_dir / "gallery")) {
        present.insert(file.path().filename().string());
    }
    EXPECT_EQ(present, expected) << "docs/gallery/ holds other pictures than the table's" << remake_hint();
}

// A picture marked golden is the one the tests hold the renderers to.
TEST(Gallery, GoldenPicturesAreTheTestsGoldenImages) {
    for (const GalleryEntry& entry : gallery_entries()) {
        if (entry.golden) {
            RgbImage file;
            ASSERT_TRUE(read_png((docs_dir / "gallery" / (entry.name + ".png")).string(), &file)) << entry.name;
            EXPECT_EQ(golden_image(entry.name).bytes, file.bytes) << entry.name;
        }
    }
}

}  // namespace
