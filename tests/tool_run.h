// gradient_render run as a user runs it, for the tool's tests: in a folder
// of its own, with every signal at its default and unblocked (as after
// env --default-signal) unless a case asks for some to be ignored, and with
// the limits, umask and user that a case sets.
#ifndef TESTS_TOOL_RUN_H
#define TESTS_TOOL_RUN_H

#include "rgb_image.h"

#include <gtest/gtest.h>

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

// The user (and group) without rights of its own, for runs that root makes
// as someone else.
constexpr uid_t nobody = 65534;

struct ToolSettings {
    std::string input;                 // standard input's bytes
    int stdin_descriptor = -1;         // or this descriptor (a pipe) instead
    const char* stdout_path = nullptr;  // standard output; by default a file the run reads back
    long file_size_limit = 0;          // RLIMIT_FSIZE in bytes, when above 0
    long memory_limit = 0;             // RLIMIT_AS in bytes, when above 0
    int umask = -1;                    // the umask, when not -1
    uid_t user = 0;                    // run as this user and its group, when not 0
    std::vector<int> ignored_signals;  // set to be ignored, as by env --ignore-signal
};

struct ToolRun {
    int status = -1;  // the exit status, 128 + the signal that ended it, or -1 when it did not end in time
    std::string out;
    std::string err;
};

// Starts gradient_render with arguments in folder; its process id.
pid_t start_tool(const std::filesystem::path& folder, const std::vector<std::string>& arguments,
                 const ToolSettings& settings = {});

// Waits for the run at most timeout_seconds, ending it with SIGKILL after,
// and collects what it wrote.
ToolRun finish_tool(pid_t pid, const std::filesystem::path& folder, const ToolSettings& settings = {},
                    int timeout_seconds = 60);

ToolRun run_tool(const std::filesystem::path& folder, const std::vector<std::string>& arguments,
                 const ToolSettings& settings = {});

std::string file_text(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& text);

// A copy of the character device major:minor at path, made with mknod and
// open to everyone; false where that is not allowed (not root).
bool make_device_copy(const std::filesystem::path& path, unsigned major, unsigned minor);

// A process that writes text to the returned descriptor's pipe again and
// again until the reader goes; *writer is its id, to end and reap with
// end_writer.
int start_endless_writer(const std::string& text, pid_t* writer);
void end_writer(pid_t writer);

// A folder for each test under the test output folder, and what the runs
// leave in it.
class ToolTest : public ::testing::Test {
protected:
    void SetUp() override;

    // The names in the folder other than the runs' own files.
    std::vector<std::string> files() const;

    // Waits at most ten seconds for files() to hold more than known (the
    // names from before pid started), such as the temporary file of an
    // output; false when nothing came or pid ended first.
    bool wait_for_new_file(pid_t pid, const std::vector<std::string>& known) const;

    RgbImage png_at(const std::filesystem::path& path) const;

    std::filesystem::path folder;
};

#endif
