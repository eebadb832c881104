// gradient_render as a user runs it: scenes from files and standard input,
// pictures to files and standard output, regions, and each class of error
// with its exit status and message, an existing output left byte for byte
// as it was, and no temporary file left behind.
#include "core_picture.h"
#include "example_scenes.h"
#include "gallery_page.h"
#include "reference_law.h"
#include "refusal_table.h"
#include "scene_write.h"
#include "tool_run.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The calls as the scene writer writes them.
std::string scene_text(const std::vector<SourceArgs>& sources) {
    std::string text;
    std::string error;
    EXPECT_TRUE(scene_write(sources.data(), sources.size(), &text, &error)) << error;
    return text;
}

using RenderToolTest = ToolTest;

// The second example from a file, with the output named after it.
TEST_F(RenderToolTest, SceneFileToPngBesideIt) {
    write_file(folder / "second.scene", scene_text(second_example_sources()));
    const ToolRun run = run_tool(folder, {"second.scene"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(png_at(folder / "second.png").bytes, reference_picture(second_example_sources(), 640, 480).bytes);
    EXPECT_EQ(files(), (std::vector<std::string>{"second.png", "second.scene"}));
}

// Every gallery entry's code block, as it stands on the page, makes the
// gallery's picture.
TEST_F(RenderToolTest, GalleryCodeBlocksMakeTheirPictures) {
    const std::string page = file_text(fs::path(DOCS_DIR) / "gallery.md");
    for (const GalleryEntry& entry : gallery_entries()) {
        std::string block;
        ASSERT_TRUE(code_block_of(page, entry.title, &block)) << entry.name;
        write_file(folder / (entry.name + ".c"), block);
        const std::string size = std::to_string(entry.width) + "x" + std::to_string(entry.height);
        const ToolRun run = run_tool(folder, {"--size", size, entry.name + ".c"});
        ASSERT_EQ(run.status, 0) << entry.name << ": " << run.err;
        RgbImage gallery;
        ASSERT_TRUE(read_png((fs::path(DOCS_DIR) / "gallery" / (entry.name + ".png")).string(), &gallery));
        EXPECT_EQ(png_at(folder / (entry.name + ".png")).bytes, gallery.bytes) << entry.name;
    }
}

// Standard input to standard output, at a size and a region, on 3 threads:
// the tile of a larger picture, with the asymmetric first example.
TEST_F(RenderToolTest, StandardInputToStandardOutputWithRegion) {
    ToolSettings settings;
    settings.input = scene_text(first_example_sources());
    const ToolRun run = run_tool(folder, {"--size", "50x30", "--region=-20,455", "--threads", "3", "-o", "-"}, settings);
    ASSERT_EQ(run.status, 0) << run.err;
    write_file(folder / "tile.png", run.out);
    EXPECT_EQ(png_at(folder / "tile.png").bytes, reference_region(first_example_sources(), 50, 30, -20, 455).bytes);
}

TEST_F(RenderToolTest, HelpGoesToStandardOutput) {
    const ToolRun run = run_tool(folder, {"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("usage: gradient_render"), std::string::npos);
    EXPECT_NE(run.out.find("source_list_add(&list, KIND, MODE"), std::string::npos);

    // A help that cannot be written is a failure, not a success.
    if (!make_device_copy(folder / "full", 1, 7)) {
        GTEST_SKIP() << "a copy of the full device needs root";
    }
    ToolSettings full;
    const std::string full_path = (folder / "full").string();
    full.stdout_path = full_path.c_str();
    const ToolRun unwritten = run_tool(folder, {"--help"}, full);
    EXPECT_EQ(unwritten.status, 1);
    EXPECT_EQ(unwritten.err, "gradient_render: cannot write the help to standard output: No space left on device\n");
}

struct UsageCase {
    std::vector<std::string> arguments;
    const char* message_part;
};

// Bad usage: the usage on stderr, exit 2, nothing written.
TEST_F(RenderToolTest, BadUsageIsStatusTwo) {
    write_file(folder / "a.scene", "");
    const UsageCase cases[] = {
        {{"--colour", "a.scene"}, "unknown option '--colour'"},
        {{"--size", "32769x1", "a.scene"}, "bad size '32769x1': each side may be at most 32768"},
        {{"--size", "10x", "a.scene"}, "bad size '10x': give WIDTHxHEIGHT, two integers"},
        {{"--size", "10x2147483648", "a.scene"}, "bad size"},
        {{"--region", "1;2", "a.scene"}, "bad region"},
        {{"--region", "2147483648,0", "a.scene"}, "bad region"},
        {{"--region", "-2147483649,0", "a.scene"}, "bad region"},
        {{"--threads", "2.5", "a.scene"}, "bad thread count '2.5'"},
        {{"-o"}, "-o needs a value"},
        {{"-o", "", "a.scene"}, "-o needs a file name"},
        {{""}, "the scene's name is empty"},
        {{"-o=x.png", "a.scene"}, "unknown option '-o=x.png'"},
        {{}, "-o is required"},
        {{"a.scene", "b.scene"}, "more than one scene"},
    };
    for (const UsageCase& c : cases) {
        const ToolRun run = run_tool(folder, c.arguments);
        EXPECT_EQ(run.status, 2) << c.message_part;
        EXPECT_NE(run.err.find(c.message_part), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("usage: gradient_render"), std::string::npos) << run.err;
    }
    EXPECT_EQ(files(), std::vector<std::string>{"a.scene"});
}

// The table of refused renderings: the engine's words after the tool's
// name, as bad usage, before the scene is read.
TEST_F(RenderToolTest, SaysTheEnginesRefusals) {
    for (const RefusedRendering& r : refused_renderings()) {
        const ToolRun run =
            run_tool(folder, {"--size", std::to_string(r.width) + "x" + std::to_string(r.height), "--region",
                              std::to_string(r.left) + "," + std::to_string(r.top), "--threads",
                              std::to_string(r.threads), "-o", "x.png", "never.scene"});
        EXPECT_EQ(run.status, 2) << r.refusal;
        EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1), "gradient_render: " + r.refusal + "\n");
    }
    EXPECT_EQ(files(), std::vector<std::string>{});
}

// A scene that does not parse names its place, and an existing output is
// left as it was.
TEST_F(RenderToolTest, ParseErrorNamesThePlace) {
    write_file(folder / "bad.scene", "source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1, 1,\n  0, 0, 0, 0, 0);\n");
    write_file(folder / "bad.png", "old picture");
    const ToolRun run = run_tool(folder, {"bad.scene"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.rfind("bad.scene:2:16: expected ','", 0), 0u) << run.err;
    EXPECT_EQ(file_text(folder / "bad.png"), "old picture");
    EXPECT_EQ(files(), (std::vector<std::string>{"bad.png", "bad.scene"}));

    ToolSettings settings;
    settings.input = "oops";
    const ToolRun piped = run_tool(folder, {"-o", "x.png"}, settings);
    EXPECT_EQ(piped.status, 2);
    EXPECT_EQ(piped.err.rfind("<stdin>:1:1: ", 0), 0u) << piped.err;
}

// Outputs that cannot be written: status 1, a message with the path and the
// system's reason, the old output byte for byte, no temporary file.
TEST_F(RenderToolTest, UnwritableOutputIsStatusOne) {
    write_file(folder / "a.scene", scene_text(first_example_sources()));
    write_file(folder / "plain_file", "");
    write_file(folder / "old.png", "old picture");

    const ToolRun missing = run_tool(folder, {"-o", "no/such/folder/a.png", "a.scene"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "gradient_render: cannot write no/such/folder/a.png: No such file or directory\n");

    const ToolRun not_a_folder = run_tool(folder, {"-o", "plain_file/a.png", "a.scene"});
    EXPECT_EQ(not_a_folder.status, 1);
    EXPECT_EQ(not_a_folder.err, "gradient_render: cannot write plain_file/a.png: Not a directory\n");

    // A file size limit of 10000 bytes, far below the picture's: the write
    // fails as on a full disk.
    ToolSettings limited;
    limited.file_size_limit = 10000;
    const ToolRun full = run_tool(folder, {"-o", "old.png", "a.scene"}, limited);
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "gradient_render: cannot write old.png: File too large\n");
    EXPECT_EQ(file_text(folder / "old.png"), "old picture");

    // Standard output on a full device, named as standard input is.
    if (make_device_copy(folder / "full", 1, 7)) {
        ToolSettings full_device;
        const std::string full_path = (folder / "full").string();
        full_device.stdout_path = full_path.c_str();
        const ToolRun full_stdout = run_tool(folder, {"-o", "-", "a.scene"}, full_device);
        EXPECT_EQ(full_stdout.status, 1);
        EXPECT_EQ(full_stdout.err, "gradient_render: cannot write standard output: No space left on device\n");
        fs::remove(folder / "full");
    }

    // Permissions do not stop root: root runs it as another user.
    fs::create_directories(folder / "locked");
    fs::permissions(folder / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    ToolSettings other_user;
    other_user.user = geteuid() == 0 ? nobody : 0;
    const ToolRun locked = run_tool(folder, {"-o", "locked/a.png", "a.scene"}, other_user);
    EXPECT_EQ(locked.status, 1);
    EXPECT_EQ(locked.err, "gradient_render: cannot write locked/a.png: Permission denied\n");
    fs::permissions(folder / "locked", fs::perms::owner_all);
    fs::remove(folder / "locked");

    const ToolRun unreadable = run_tool(folder, {"-o", "x.png", "missing.scene"});
    EXPECT_EQ(unreadable.status, 1);
    EXPECT_EQ(unreadable.err, "gradient_render: cannot read missing.scene: No such file or directory\n");

    fs::create_directories(folder / "folder.png");
    const ToolRun folder_output = run_tool(folder, {"-o", "folder.png", "a.scene"});
    EXPECT_EQ(folder_output.status, 1);
    EXPECT_EQ(folder_output.err, "gradient_render: cannot write folder.png: Is a directory\n");
    fs::remove(folder / "folder.png");

    EXPECT_EQ(files(), (std::vector<std::string>{"a.scene", "old.png", "plain_file"}));
}

}  // namespace
