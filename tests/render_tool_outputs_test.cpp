// gradient_render's outputs that are not plain new files: devices and FIFOs
// written straight through, symbolic links followed to the file they name,
// the permissions and owner of a replaced file kept and a new file's taken
// from the umask, and names as long as the file system allows.
#include "example_scenes.h"
#include "reference_law.h"
#include "scene_write.h"
#include "tool_run.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

using RenderToolOutputTest = ToolTest;

const std::vector<SourceArgs> tile_sources = {{SOURCE_POINT, BLEND_ADD, 1.0f, 1.0f, 2, 1, 255, 0, 0, 3}};

std::string tile_scene() {
    std::string text;
    std::string error;
    EXPECT_TRUE(scene_write(tile_sources.data(), tile_sources.size(), &text, &error)) << error;
    return text;
}

struct stat status_of(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    return status;
}

bool is_device(const fs::path& path, unsigned major, unsigned minor) {
    const struct stat status = status_of(path);
    return S_ISCHR(status.st_mode) && ::major(status.st_rdev) == major && ::minor(status.st_rdev) == minor;
}

// Copies of the null and full devices take the picture in place and stay
// devices, whether named directly or through a link; a user who may write
// the device but not its folder may write it too.
TEST_F(RenderToolOutputTest, DevicesAreWrittenStraightThrough) {
    write_file(folder / "tile.scene", tile_scene());
    fs::create_directories(folder / "dev");
    if (!make_device_copy(folder / "dev/null", 1, 3) || !make_device_copy(folder / "dev/full", 1, 7)) {
        GTEST_SKIP() << "copies of device nodes need root";
    }
    fs::create_symlink("dev/null", folder / "null-link");

    for (const char* name : {"dev/null", "null-link"}) {
        const ToolRun run = run_tool(folder, {"--size", "4x3", "-o", name, "tile.scene"});
        EXPECT_EQ(run.status, 0) << name << ": " << run.err;
        EXPECT_EQ(run.err, "");
    }
    EXPECT_TRUE(is_device(folder / "dev/null", 1, 3));
    EXPECT_TRUE(fs::is_symlink(folder / "null-link"));

    const ToolRun full = run_tool(folder, {"--size", "4x3", "-o", "dev/full", "tile.scene"});
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "gradient_render: cannot write dev/full: No space left on device\n");
    EXPECT_TRUE(is_device(folder / "dev/full", 1, 7));

    // Another user may write the device but not create files in its folder.
    ToolSettings other_user;
    other_user.user = nobody;
    const ToolRun as_other = run_tool(folder, {"--size", "4x3", "-o", "dev/null", "tile.scene"}, other_user);
    EXPECT_EQ(as_other.status, 0) << as_other.err;

    EXPECT_EQ(files(), (std::vector<std::string>{"dev", "null-link", "tile.scene"}));
    std::vector<std::string> in_dev;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder / "dev")) {
        in_dev.push_back(entry.path().filename().string());
    }
    std::sort(in_dev.begin(), in_dev.end());
    EXPECT_EQ(in_dev, (std::vector<std::string>{"full", "null"}));
}

// A FIFO passes the whole picture to its reader and stays a FIFO.
TEST_F(RenderToolOutputTest, FifoIsWrittenStraightThrough) {
    write_file(folder / "tile.scene", tile_scene());
    const fs::path fifo = folder / "picture.png";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);

    std::string received;
    std::thread reader([&] {
        const int descriptor = open(fifo.c_str(), O_RDONLY);
        char buffer[4096];
        ssize_t got;
        while (descriptor >= 0 && (got = read(descriptor, buffer, sizeof buffer)) > 0) {
            received.append(buffer, static_cast<size_t>(got));
        }
        close(descriptor);
    });
    const ToolRun run = run_tool(folder, {"--size", "4x3", "-o", "picture.png", "tile.scene"});
    // Should the run have failed before it opened the FIFO, a writer of the
    // test's own lets the reader's open return.
    const int unblock = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (unblock >= 0) {
        close(unblock);
    }
    reader.join();

    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(S_ISFIFO(status_of(fifo).st_mode));
    write_file(folder / "received.png", received);
    EXPECT_EQ(png_at(folder / "received.png").bytes, reference_picture(tile_sources, 4, 3).bytes);
    EXPECT_EQ(files(), (std::vector<std::string>{"picture.png", "received.png", "tile.scene"}));
}

// A chain of links, relative to the folders the links stand in, leads to
// the file that is replaced; the links stay links, and a link to nothing
// makes the file it names.
TEST_F(RenderToolOutputTest, SymbolicLinksAreFollowed) {
    write_file(folder / "tile.scene", tile_scene());
    fs::create_directories(folder / "pictures");
    fs::create_directories(folder / "links");
    write_file(folder / "pictures/target.png", "old picture");
    fs::permissions(folder / "pictures/target.png", fs::perms::owner_read | fs::perms::owner_write |
                                                        fs::perms::group_read);
    fs::create_symlink("links/hop.png", folder / "tile.png");
    fs::create_symlink("../pictures/target.png", folder / "links/hop.png");
    fs::create_symlink("pictures/made.png", folder / "dangling.png");

    for (const char* name : {"tile.png", "dangling.png"}) {
        const ToolRun run = run_tool(folder, {"--size", "4x3", "-o", name, "tile.scene"});
        EXPECT_EQ(run.status, 0) << name << ": " << run.err;
    }
    EXPECT_TRUE(fs::is_symlink(folder / "tile.png"));
    EXPECT_TRUE(fs::is_symlink(folder / "links/hop.png"));
    EXPECT_TRUE(fs::is_symlink(folder / "dangling.png"));
    const RgbImage expected = reference_picture(tile_sources, 4, 3);
    EXPECT_EQ(png_at(folder / "pictures/target.png").bytes, expected.bytes);
    EXPECT_EQ(png_at(folder / "pictures/made.png").bytes, expected.bytes);
    EXPECT_EQ(status_of(folder / "pictures/target.png").st_mode & 07777, 0640u);
    std::vector<std::string> pictures;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder / "pictures")) {
        pictures.push_back(entry.path().filename().string());
    }
    std::sort(pictures.begin(), pictures.end());
    EXPECT_EQ(pictures, (std::vector<std::string>{"made.png", "target.png"}));

    // A loop of links is an error of its own.
    fs::create_symlink("loop-b", folder / "loop-a");
    fs::create_symlink("loop-a", folder / "loop-b");
    const ToolRun loop = run_tool(folder, {"--size", "4x3", "-o", "loop-a", "tile.scene"});
    EXPECT_EQ(loop.status, 1);
    EXPECT_EQ(loop.err, "gradient_render: cannot write loop-a: Too many levels of symbolic links\n");
}

// A replaced file keeps its mode and, replaced by root, its owner; a new
// file's mode is what the umask leaves of 0666.
TEST_F(RenderToolOutputTest, PermissionsKeptOrFromTheUmask) {
    write_file(folder / "tile.scene", tile_scene());
    struct Case {
        const char* name;
        bool exists;
        mode_t mode;  // of an existing file
        int umask;
        mode_t expected;
    };
    const Case cases[] = {
        {"private.png", true, 0600, 022, 0600},
        {"shared.png", true, 0664, 077, 0664},
        {"new.png", false, 0, 027, 0640},
        {"open.png", false, 0, 0, 0666},
    };
    for (const Case& c : cases) {
        if (c.exists) {
            write_file(folder / c.name, "old picture");
            ASSERT_EQ(chmod((folder / c.name).c_str(), c.mode), 0);
        }
        ToolSettings settings;
        settings.umask = c.umask;
        const ToolRun run = run_tool(folder, {"--size", "4x3", "-o", c.name, "tile.scene"}, settings);
        EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;
        EXPECT_EQ(status_of(folder / c.name).st_mode & 07777, c.expected) << c.name;
    }

    if (geteuid() == 0) {
        write_file(folder / "theirs.png", "old picture");
        ASSERT_EQ(chown((folder / "theirs.png").c_str(), nobody, nobody), 0);
        const ToolRun run = run_tool(folder, {"--size", "4x3", "-o", "theirs.png", "tile.scene"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(status_of(folder / "theirs.png").st_uid, nobody);
        EXPECT_EQ(status_of(folder / "theirs.png").st_gid, nobody);
    }
}

// Names up to the file system's limit of 255 bytes, for the output as given
// and as made from the scene's name; one byte more is the system's error.
TEST_F(RenderToolOutputTest, NamesAsLongAsTheFileSystemAllows) {
    const std::string longest = std::string(251, 'n') + ".png";
    const std::string scene = std::string(251, 's') + ".sce";
    write_file(folder / scene, tile_scene());

    const ToolRun given = run_tool(folder, {"--size", "4x3", "-o", longest, scene});
    EXPECT_EQ(given.status, 0) << given.err;
    EXPECT_TRUE(fs::is_regular_file(folder / longest));

    const ToolRun derived = run_tool(folder, {"--size", "4x3", scene});
    EXPECT_EQ(derived.status, 0) << derived.err;
    EXPECT_TRUE(fs::is_regular_file(folder / (std::string(251, 's') + ".png")));

    const ToolRun too_long = run_tool(folder, {"--size", "4x3", "-o", "n" + longest, scene});
    EXPECT_EQ(too_long.status, 1);
    EXPECT_EQ(too_long.err, "gradient_render: cannot write n" + longest + ": File name too long\n");
    EXPECT_EQ(files().size(), 3u);
}

}  // namespace
