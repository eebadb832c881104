// gradient_render as a user runs it: scenes from files and standard input,
// pictures to files and standard output, regions, and each class of error
// with its exit status and message, an existing output left byte for byte
// as it was, and no temporary file left behind.
#include "core_picture.h"
#include "example_scenes.h"
#include "gallery_page.h"
#include "reference_law.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

std::string file_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_file(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Runs gradient_render with arguments in folder, input on its standard
// input (from a file), and a file size limit in bytes when limit > 0. Waits
// at most a minute.
ToolRun run_tool(const fs::path& folder, const std::vector<std::string>& arguments, const std::string& input = "",
             long limit = 0, const char* stdout_path = nullptr) {
    const fs::path in = folder / "stdin.txt";
    const fs::path out = stdout_path != nullptr ? fs::path(stdout_path) : folder / "stdout.bin";
    const fs::path err = folder / "stderr.txt";
    write_file(in, input);
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0) {
            _exit(126);
        }
        const int in_fd = open(in.c_str(), O_RDONLY);
        const int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in_fd, STDIN_FILENO);
        dup2(out_fd, STDOUT_FILENO);
        dup2(err_fd, STDERR_FILENO);
        if (limit > 0) {
            const rlimit size_limit{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
            setrlimit(RLIMIT_FSIZE, &size_limit);
        }
        std::vector<char*> argv{const_cast<char*>(GRADIENT_RENDER)};
        for (const std::string& a : arguments) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        execv(GRADIENT_RENDER, argv.data());
        _exit(127);
    }
    ToolRun run;
    int status = 0;
    for (int waited = 0; waited < 60000; waited += 10) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        usleep(10000);
    }
    if (run.status == -1) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    if (stdout_path == nullptr) {
        run.out = file_text(out);
    }
    run.err = file_text(err);
    return run;
}

// The calls as the gallery's page writes them.
std::string scene_text(const std::vector<SourceArgs>& sources) {
    std::string text;
    for (const SourceArgs& s : sources) {
        text += source_call(s) + "\n";
    }
    return text;
}

class RenderToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::path(TEST_OUTPUT_DIR) / ("render-tool-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }

    // The names in the folder other than the runs' own files.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name != "stdin.txt" && name != "stdout.bin" && name != "stderr.txt") {
                names.push_back(name);
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    RgbImage png_at(const fs::path& path) const {
        RgbImage image;
        EXPECT_TRUE(read_png(path.string(), &image)) << path;
        return image;
    }

    fs::path folder;
};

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
    const ToolRun run = run_tool(folder, {"--size", "50x30", "--region=-20,455", "--threads", "3", "-o", "-"},
                             scene_text(first_example_sources()));
    ASSERT_EQ(run.status, 0) << run.err;
    write_file(folder / "tile.png", run.out);
    EXPECT_EQ(png_at(folder / "tile.png").bytes, reference_region(first_example_sources(), 50, 30, -20, 455).bytes);
}

TEST_F(RenderToolTest, HelpGoesToStandardOutput) {
    const ToolRun run = run_tool(folder, {"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("usage: gradient_render"), std::string::npos);
    EXPECT_NE(run.out.find("source_list_add(&list, KIND, MODE"), std::string::npos);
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
        {{"--size", "0x10", "a.scene"}, "bad size '0x10'"},
        {{"--size", "32769x1", "a.scene"}, "bad size"},
        {{"--size", "10x", "a.scene"}, "bad size"},
        {{"--region", "1;2", "a.scene"}, "bad region"},
        {{"--region", "2147483600,0", "a.scene"}, "beyond pixel 2147483647"},
        {{"--threads", "257", "a.scene"}, "bad thread count '257'"},
        {{"--threads=-1", "a.scene"}, "bad thread count"},
        {{"-o"}, "-o needs a value"},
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

    const ToolRun piped = run_tool(folder, {"-o", "x.png"}, "oops");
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
    const ToolRun full = run_tool(folder, {"-o", "old.png", "a.scene"}, "", 10000);
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "gradient_render: cannot write old.png: File too large\n");
    EXPECT_EQ(file_text(folder / "old.png"), "old picture");

    // Standard output on a full device.
    const ToolRun full_stdout = run_tool(folder, {"-o", "-", "a.scene"}, "", 0, "/dev/full");
    EXPECT_EQ(full_stdout.status, 1);
    EXPECT_EQ(full_stdout.err, "gradient_render: cannot write -: No space left on device\n");

    if (geteuid() != 0) {  // permissions do not stop root
        fs::create_directories(folder / "locked");
        fs::permissions(folder / "locked", fs::perms::owner_read | fs::perms::owner_exec);
        const ToolRun locked = run_tool(folder, {"-o", "locked/a.png", "a.scene"});
        EXPECT_EQ(locked.status, 1);
        EXPECT_EQ(locked.err, "gradient_render: cannot write locked/a.png: Permission denied\n");
        fs::permissions(folder / "locked", fs::perms::owner_all);
        fs::remove(folder / "locked");
    }

    const ToolRun unreadable = run_tool(folder, {"-o", "x.png", "missing.scene"});
    EXPECT_EQ(unreadable.status, 1);
    EXPECT_EQ(unreadable.err, "gradient_render: cannot read missing.scene: No such file or directory\n");

    EXPECT_EQ(files(), (std::vector<std::string>{"a.scene", "old.png", "plain_file"}));
}

}  // namespace
